// The console on POSIX is whatever the running host installed: the terminal
// program or the test host's virtual console. With none installed there is
// no console: the size query fails and no input is pending.
#include "platform/platform.h"

namespace {

PlatConsoleProvider g_console;
bool g_installed = false;

}  // namespace

void PlatInstallConsole(const PlatConsoleProvider* provider) {
  g_installed = provider != nullptr;
  g_console = g_installed ? *provider : PlatConsoleProvider{};
}

bool PlatConsoleSize(int* width, int* height) {
  if (!g_installed || g_console.size == nullptr || width == nullptr || height == nullptr)
    return false;
  return g_console.size(g_console.context, width, height);
}

int PlatConsolePendingEvents() {
  if (!g_installed || g_console.pendingEvents == nullptr) return 0;
  return g_console.pendingEvents(g_console.context);
}

int PlatConsoleReadEvents(PlatInputEvent* events, int count) {
  if (!g_installed || g_console.readEvents == nullptr || events == nullptr || count <= 0)
    return 0;
  return g_console.readEvents(g_console.context, events, count);
}
