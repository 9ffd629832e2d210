// The process-wide host state and the front-end installation: the console
// bridge to the platform layer, the settings and the code pages.
#include "hosts/core/host_state.h"

#include "hosts/core/host_console.h"
#include "hosts/core/console_bridge.h"
#include "hosts/core/history.h"
#include "hosts/core/host_settings.h"
#include "hosts/core/table_code_pages.h"
#include "platform/platform.h"

HostState& Host() {
  static HostState state;
  return state;
}

int HostFail(int code, const std::string& message) {
  Host().lastError = message;
  return code;
}

namespace {

// The platform's code pages before the first install set any (on POSIX
// they come from the locale). Every install starts from them, so the code
// pages of one run's settings never become the defaults of the next.
struct CodePagePair {
  int oem;
  int ansi;
};

const CodePagePair& SystemCodePages() {
  static const CodePagePair pages{PlatOemCodePage(), PlatAnsiCodePage()};
  return pages;
}

}  // namespace

void HostInstallFrontEnd(const HostFrontEnd* frontEnd, int width, int height) {
  HostState& host = Host();
  host.frontEnd = *frontEnd;
  host.installed = true;
  host.inputEnded = false;
  host.lastError.clear();
  PlatSetCodePages(SystemCodePages().oem, SystemCodePages().ansi);
  HostLoadSettings(&host.settings);
  HostUseSettingsCodePages();
  host.lostCharacters.clear();
  ConResize(width, height);
  ConsoleBridgeInstall();
}

void HostInstallBatch() {
  HostState& host = Host();
  host.batch = true;
  host.lastError.clear();
  PlatSetCodePages(SystemCodePages().oem, SystemCodePages().ansi);
  HostLoadSettings(&host.settings, false);
  HostUseSettingsCodePages();
}

void HostShutdown() {
  HostState& host = Host();
  host.batch = false;
  ConsoleBridgeRemove();
  host.frontEnd = HostFrontEnd{};
  host.installed = false;
  host.inputEnded = false;
  host.clipboard.clear();
  host.layers.clear();
  host.cells.clear();
  host.console = HostConsole{};
  HistoryClearAll();
}

const HostConsole* HostGetConsole() { return &Host().console; }
const char* HostLastError() { return Host().lastError.c_str(); }
