// Mouse reports in order, with their times, as the host's mouse event records:
// held buttons, double clicks by timing and place, the wheel's signed step.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/terminal/mouse_tracker.h"

namespace {

// Feeds hand-built mouse reports to a MouseTracker and checks the event that comes back. Press and
// Release build the reports, a Step pairs one with a time and the expected button and flag words,
// and RunSteps plays a list through a single tracker, so what a step expects depends on the steps
// before it. The last test calls TrackMouse directly, because it needs modifiers and reports that
// give no event.
MouseReport Press(int button, int x, int y) {
  MouseReport r{};
  r.button = button;
  r.x = x;
  r.y = y;
  r.press = true;
  return r;
}

MouseReport Release(int button, int x, int y) {
  MouseReport r = Press(button, x, y);
  r.press = false;
  return r;
}

struct Step {
  MouseReport report;
  uint32_t time;
  uint32_t buttons;  // expected dwButtonState
  uint32_t flags;    // expected dwEventFlags
};

void RunSteps(const std::vector<Step>& steps) {
  MouseTracker tracker;
  InitMouseTracker(&tracker);
  int n = 0;
  for (const Step& s : steps) {
    HostMouseEvent e;
    // A failed ASSERT leaves this function at once, so e, which starts uninitialised, is not
    // compared after a report that gave no event.
    ASSERT_TRUE(TrackMouse(&tracker, s.report, s.time, &e)) << "step " << n;
    EXPECT_EQ(e.dwButtonState, s.buttons) << "step " << n;
    EXPECT_EQ(e.dwEventFlags, s.flags) << "step " << n;
    EXPECT_EQ(e.dwMousePosition.X, s.report.x) << "step " << n;
    EXPECT_EQ(e.dwMousePosition.Y, s.report.y) << "step " << n;
    ++n;
  }
}

// A gap of 300 between presses still pairs them and one of 600 (1400 to 2000) does not. The press
// at 2100 follows by only 100, so the cell alone makes it single.
TEST(MouseTracker, SecondPressSoonOnTheSameCellIsADoubleClick) {
  RunSteps({
      {Press(0, 5, 3), 1000, kMouseLeftButton, 0},
      {Release(0, 5, 3), 1050, 0, 0},
      {Press(0, 5, 3), 1300, kMouseLeftButton, kMouseDoubleClick},
      {Release(0, 5, 3), 1350, 0, 0},
      {Press(0, 5, 3), 1400, kMouseLeftButton, 0},  // a third press starts anew
      {Release(0, 5, 3), 1450, 0, 0},
      {Press(0, 5, 3), 2000, kMouseLeftButton, 0},  // too late
      {Release(0, 5, 3), 2010, 0, 0},
      {Press(0, 6, 3), 2100, kMouseLeftButton, 0},  // another cell
      {Release(0, 6, 3), 2110, 0, 0},
      {Press(2, 6, 3), 2200, kMouseRightButton, 0},  // another button
      {Release(2, 6, 3), 2210, 0, 0},
      {Press(2, 6, 3), 2300, kMouseRightButton, kMouseDoubleClick},
  });
}

// The button word is the whole set held after the report, not the button that changed.
TEST(MouseTracker, ButtonsHeldTogetherAndTheX10ReleaseOfAll) {
  RunSteps({
      {Press(0, 1, 1), 10, kMouseLeftButton, 0},
      {Press(2, 1, 1), 20, kMouseLeftButton | kMouseRightButton, 0},
      {Release(2, 1, 1), 30, kMouseLeftButton, 0},
      {Press(1, 1, 1), 40, kMouseLeftButton | kMouseSecondButton, 0},
      {Release(3, 1, 1), 50, 0, 0},  // X10: which button is not said
  });
}

TEST(MouseTracker, WheelCarriesItsSignedStepInTheHighWord) {
  // Narrowing -120 to 16 bits gives 0xFF88, so the expected word is 0xFF880000. Its low half is
  // zero: a wheel press leaves no button held.
  RunSteps({
      {Press(64, 2, 2), 10, 120u << 16, kMouseWheeled},
      {Press(65, 2, 2), 20, static_cast<uint32_t>(static_cast<uint16_t>(-120)) << 16,
       kMouseWheeled},
  });
}

TEST(MouseTracker, ModifiersAndUnknownButtons) {
  MouseTracker tracker;
  InitMouseTracker(&tracker);
  MouseReport r = Press(0, 0, 0);
  r.ctrl = r.shift = true;
  HostMouseEvent e;
  ASSERT_TRUE(TrackMouse(&tracker, r, 0, &e));
  EXPECT_EQ(e.dwControlKeyState, kLeftCtrlPressed | kShiftPressed);
  EXPECT_FALSE(TrackMouse(&tracker, Press(66, 0, 0), 0, &e));  // horizontal wheel
  EXPECT_FALSE(TrackMouse(&tracker, Press(3, 0, 0), 0, &e));   // a press of no button
}

}  // namespace
