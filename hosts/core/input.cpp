// Waiting for input, turning wheel turns into keys, applying resizes, and
// the plug-in's view of the same queue (the console bridge offers it to the
// platform layer's console reads).
#include "hosts/core/input.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "hosts/core/host_console.h"
#include "hosts/core/console_bridge.h"
#include "hosts/core/key_names.h"
#include "platform/platform.h"

namespace {

HostEvent EscKey() {
  HostEvent ev{};
  ev.kind = kHostEventKey;
  ev.key = KEY_ESC;
  return ev;
}

int WheelModifiers(uint32_t controlState) {
  int m = 0;
  if (controlState & (kLeftCtrlPressed | kRightCtrlPressed)) m |= KEY_CTRL;
  if (controlState & (kLeftAltPressed | kRightAltPressed)) m |= KEY_ALT;
  if (controlState & kShiftPressed) m |= KEY_SHIFT;
  return m;
}

// A wheel turn becomes its key; every other event stays as it is.
void WheelToKey(HostEvent* ev) {
  if (ev->kind != kHostEventMouse || !(ev->mouse.dwEventFlags & kMouseWheeled)) return;
  const int16_t step = static_cast<int16_t>(ev->mouse.dwButtonState >> 16);
  ev->kind = kHostEventKey;
  ev->key = (step > 0 ? KEY_MSWHEEL_UP : KEY_MSWHEEL_DOWN) |
            WheelModifiers(ev->mouse.dwControlKeyState);
}

// Takes one event from the front end; false when the input has ended.
bool Take(HostEvent* ev) {
  HostState& host = Host();
  if (host.inputEnded || !host.installed || !host.frontEnd.nextEvent ||
      !host.frontEnd.nextEvent(host.frontEnd.context, ev)) {
    host.inputEnded = true;
    return false;
  }
  WheelToKey(ev);
  if (ev->kind == kHostEventResize) ConResize(ev->width, ev->height);
  return true;
}

// A typed character the OEM page lacks is told once a run, with the page
// and the setting that chooses it; it is not typed.
void TellLostCharacter(uint32_t c) {
  static bool telling = false;  // characters typed while the notice is up join it
  std::vector<uint32_t>& told = Host().lostCharacters;
  if (std::find(told.begin(), told.end(), c) != told.end()) return;
  told.push_back(c);
  if (telling) return;
  telling = true;
  char text[320];
  std::snprintf(text, sizeof text,
                "Tabulor\nThe screen's code page %d has no character U+%04X: it was not typed.\n"
                "The host setting OemCodePage chooses the screen's page.\nOK",
                PlatOemCodePage(), static_cast<unsigned>(c));
  HostShowNotice(text, true);
  telling = false;
}

}  // namespace

bool InputEnded() { return Host().inputEnded; }

HostEvent InputWait() {
  for (;;) {
    ConPresent();
    // The events the plug-in read while it had control are gone from the
    // queue before the host takes its own; afterwards the rest is offered to
    // the plug-in again, for the code the host may call next.
    ConsoleBridgeReclaim();
    HostEvent ev{};
    const bool taken = Take(&ev);
    ConsoleBridgeLend();
    if (!taken) return EscKey();
    if (ev.kind != kHostEventLostCharacter) return ev;
    TellLostCharacter(static_cast<uint32_t>(ev.key));
  }
}

int InputWaitKey() {
  for (;;) {
    const HostEvent ev = InputWait();
    if (ev.kind == kHostEventKey) return ev.key;
  }
}

int InputPending() {
  HostState& host = Host();
  if (host.inputEnded || !host.installed || !host.frontEnd.pendingEvents) return 0;
  return host.frontEnd.pendingEvents(host.frontEnd.context);
}

bool InputPeek(int index, HostEvent* ev) {
  HostState& host = Host();
  if (index < 0 || index >= InputPending() || !host.frontEnd.peekEvent ||
      !host.frontEnd.peekEvent(host.frontEnd.context, index, ev))
    return false;
  WheelToKey(ev);
  return true;
}

bool InputTakeRead(HostEvent* ev) { return Take(ev); }

PlatInputEvent InputConsoleEvent(const HostEvent& ev) {
  PlatInputEvent out{};
  if (ev.kind == kHostEventKey) {
    const KeyParts parts = KeySplit(ev.key);
    out.eventType = kKeyEvent;
    out.keyDown = 1;
    out.virtualKey = static_cast<uint16_t>(parts.virtualKey);
    out.character = static_cast<uint16_t>(parts.character);
    out.controlState = (parts.modifiers & 1 ? kLeftCtrlPressed : 0u) |
                       (parts.modifiers & 2 ? kLeftAltPressed : 0u) |
                       (parts.modifiers & 4 ? kShiftPressed : 0u);
  } else if (ev.kind == kHostEventMouse) {
    out.eventType = kMouseEvent;
    out.controlState = ev.mouse.dwControlKeyState;
  } else if (ev.kind == kHostEventResize) {
    out.eventType = kResizeEvent;
  }
  return out;
}
