// Turns the terminal's mouse reports into the host's mouse event records: the
// buttons held after each report, double clicks found by timing (a second
// press of the same button on the same cell soon after the first), the wheel
// as a wheeled event with its signed step in the high word, and the modifier
// keys as control-key state. Reports of unknown buttons give no event.
#pragma once

#include <cstdint>

#include "hosts/terminal/key_decoder.h"
#include "shell/host_api.h"

// The longest gap between the presses of a double click.
inline constexpr uint32_t kDoubleClickMilliseconds = 500;
// One wheel notch, as the high word of the button state carries it.
inline constexpr int kWheelDelta = 120;

struct MouseTracker {
  uint32_t buttons;        // held now (left 0x1, right 0x2, middle 0x4)
  bool havePress;          // a press to pair a double click with
  bool lastWasDouble;      // the last press completed a double click
  int lastButton, lastX, lastY;
  uint32_t lastPressTime;  // milliseconds
};

void InitMouseTracker(MouseTracker* tracker);

// Fills *event for the report taken at nowMs; false when it gives none.
bool TrackMouse(MouseTracker* tracker, const MouseReport& report, uint32_t nowMs,
                HostMouseEvent* event);
