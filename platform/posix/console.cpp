// The console on POSIX is whatever the running host installed: the terminal
// program or the test host's virtual console. With none installed there is
// no console: the size query fails and no input is pending.
#include "platform/platform.h"

namespace {

PlatConsoleProvider console;
bool installed = false;

}  // namespace

void PlatInstallConsole(const PlatConsoleProvider* provider) {
  installed = provider != nullptr;
  console = installed ? *provider : PlatConsoleProvider{};
}

bool PlatConsoleSize(int* width, int* height) {
  if (!installed || console.size == nullptr || width == nullptr || height == nullptr)
    return false;
  return console.size(console.context, width, height);
}

int PlatConsolePendingEvents() {
  if (!installed || console.pendingEvents == nullptr) return 0;
  return console.pendingEvents(console.context);
}

int PlatConsoleReadEvents(PlatInputEvent* events, int count) {
  if (!installed || console.readEvents == nullptr || events == nullptr || count <= 0)
    return 0;
  return console.readEvents(console.context, events, count);
}
