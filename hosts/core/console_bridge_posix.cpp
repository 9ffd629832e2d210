// The console bridge on POSIX: the platform layer's console provider reads
// the front end's queue itself, so the plug-in always sees exactly the
// pending events, and an event it reads is taken from the queue at once.
#include "hosts/core/console_bridge.h"

#include "hosts/core/host_state.h"
#include "hosts/core/input.h"

namespace {

bool ProviderSize(void*, int* width, int* height) {
  *width = Host().console.width;
  *height = Host().console.height;
  return true;
}

int ProviderPending(void*) { return InputPending(); }

int ProviderRead(void*, PlatInputEvent* events, int count) {
  int n = 0;
  HostEvent ev{};
  while (n < count && InputPending() > 0 && InputTakeRead(&ev))
    events[n++] = InputConsoleEvent(ev);
  return n;
}

const PlatConsoleProvider kProvider = {nullptr, ProviderSize, ProviderPending, ProviderRead};

}  // namespace

void ConsoleBridgeInstall() { PlatInstallConsole(&kProvider); }
void ConsoleBridgeRemove() { PlatInstallConsole(nullptr); }
void ConsoleBridgeLend() {}
void ConsoleBridgeReclaim() {}
