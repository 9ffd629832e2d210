// Waiting for input, turning wheel turns into keys, applying resizes, and
// the console provider of the platform layer over the same queue.
#include "hosts/core/input.h"

#include "hosts/core/console.h"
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
  if (controlState & 0x0C) m |= KEY_CTRL;   // LEFT_/RIGHT_CTRL_PRESSED
  if (controlState & 0x03) m |= KEY_ALT;    // LEFT_/RIGHT_ALT_PRESSED
  if (controlState & 0x10) m |= KEY_SHIFT;  // SHIFT_PRESSED
  return m;
}

// Takes one event from the front end; false when the input has ended.
bool Take(HostEvent* ev) {
  HostState& host = Host();
  if (host.inputEnded || !host.installed || !host.frontEnd.nextEvent ||
      !host.frontEnd.nextEvent(host.frontEnd.context, ev)) {
    host.inputEnded = true;
    return false;
  }
  if (ev->kind == kHostEventMouse && (ev->mouse.dwEventFlags & kMouseWheeled)) {
    const int16_t step = static_cast<int16_t>(ev->mouse.dwButtonState >> 16);
    ev->kind = kHostEventKey;
    ev->key = (step > 0 ? KEY_MSWHEEL_UP : KEY_MSWHEEL_DOWN) |
              WheelModifiers(ev->mouse.dwControlKeyState);
  } else if (ev->kind == kHostEventResize) {
    ConResize(ev->width, ev->height);
  }
  return true;
}

bool ProviderSize(void*, int* width, int* height) {
  *width = Host().console.width;
  *height = Host().console.height;
  return true;
}

int ProviderPending(void*) {
  HostState& host = Host();
  if (host.inputEnded || !host.frontEnd.pendingEvents) return 0;
  return host.frontEnd.pendingEvents(host.frontEnd.context);
}

int ProviderRead(void* context, PlatInputEvent* events, int count) {
  int n = 0;
  while (n < count && ProviderPending(context) > 0) {
    HostEvent ev{};
    if (!Take(&ev)) break;
    PlatInputEvent& out = events[n++];
    out = PlatInputEvent{};
    if (ev.kind == kHostEventKey) {
      const KeyParts parts = KeySplit(ev.key);
      out.eventType = kKeyEvent;
      out.keyDown = 1;
      out.virtualKey = static_cast<uint16_t>(parts.virtualKey);
      out.character = static_cast<uint16_t>(parts.character);
      out.controlState = (parts.modifiers & 1 ? 0x08u : 0u) | (parts.modifiers & 2 ? 0x02u : 0u) |
                         (parts.modifiers & 4 ? 0x10u : 0u);
    } else if (ev.kind == kHostEventMouse) {
      out.eventType = kMouseEvent;
      out.controlState = ev.mouse.dwControlKeyState;
    } else {
      out.eventType = kResizeEvent;
    }
  }
  return n;
}

const PlatConsoleProvider kProvider = {nullptr, ProviderSize, ProviderPending, ProviderRead};

}  // namespace

bool InputEnded() { return Host().inputEnded; }

HostEvent InputWait() {
  ConPresent();
  HostEvent ev{};
  if (!Take(&ev)) return EscKey();
  return ev;
}

int InputWaitKey() {
  for (;;) {
    const HostEvent ev = InputWait();
    if (ev.kind == kHostEventKey) return ev.key;
  }
}

void InputInstallConsoleProvider() { PlatInstallConsole(&kProvider); }
