// Mouse reports to host mouse event records (see mouse_tracker.h).
#include "hosts/terminal/mouse_tracker.h"

namespace {

// The button-state bit of a report's button, 0 for none.
uint32_t ButtonBit(int button) {
  switch (button) {
    case 0: return kMouseLeftButton;
    case 1: return kMouseSecondButton;
    case 2: return kMouseRightButton;
    default: return 0;
  }
}

uint32_t ControlState(const MouseReport& report) {
  uint32_t state = 0;
  if (report.shift) state |= kShiftPressed;
  if (report.alt) state |= kLeftAltPressed;
  if (report.ctrl) state |= kLeftCtrlPressed;
  return state;
}

}  // namespace

void InitMouseTracker(MouseTracker* tracker) { *tracker = MouseTracker{}; }

bool TrackMouse(MouseTracker* tracker, const MouseReport& report, uint32_t nowMs,
                HostMouseEvent* event) {
  *event = HostMouseEvent{};
  event->dwMousePosition.X = static_cast<int16_t>(report.x < 0 ? 0 : report.x);
  event->dwMousePosition.Y = static_cast<int16_t>(report.y < 0 ? 0 : report.y);
  event->dwControlKeyState = ControlState(report);

  if (report.button == 64 || report.button == 65) {
    const int delta = report.button == 64 ? kWheelDelta : -kWheelDelta;
    event->dwButtonState =
        (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | tracker->buttons;
    event->dwEventFlags = kMouseWheeled;
    return true;
  }
  if (report.button > 3) return false;  // horizontal wheel and extra buttons

  if (report.motion) {
    event->dwButtonState = tracker->buttons;
    event->dwEventFlags = kMouseMoved;
    return true;
  }
  if (!report.press) {
    // An X10 release does not say which button: every button is up then.
    const uint32_t bit = ButtonBit(report.button);
    tracker->buttons = bit == 0 ? 0 : (tracker->buttons & ~bit);
    event->dwButtonState = tracker->buttons;
    return true;
  }
  const uint32_t bit = ButtonBit(report.button);
  if (bit == 0) return false;
  const bool isDouble = tracker->havePress && !tracker->lastWasDouble &&
                        tracker->lastButton == report.button && tracker->lastX == report.x &&
                        tracker->lastY == report.y &&
                        nowMs - tracker->lastPressTime <= kDoubleClickMilliseconds;
  tracker->havePress = true;
  tracker->lastWasDouble = isDouble;
  tracker->lastButton = report.button;
  tracker->lastX = report.x;
  tracker->lastY = report.y;
  tracker->lastPressTime = nowMs;
  tracker->buttons |= bit;
  event->dwButtonState = tracker->buttons;
  event->dwEventFlags = isDouble ? kMouseDoubleClick : 0;
  return true;
}
