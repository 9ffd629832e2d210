// The run entries both front ends call: load the plug-in, start it from the
// command line, the panel or the configuration menu, remove the files of
// closed delete-on-close editors, unload.
#include <cstring>

#include "hosts/core/console_bridge.h"
#include "hosts/core/editor.h"
#include "hosts/core/front_end.h"
#include "hosts/core/host_state.h"
#include "hosts/core/loader.h"
#include "hosts/core/panel.h"

namespace {

// Loads the plug-in, checks that it has the entry point the start needs,
// runs start with it, removes the files of closed delete-on-close editors
// and unloads it.
template <typename Start>
int WithPlugin(const char* modulePath, bool needsConfigure, Start start) {
  Host().lastError.clear();
  PluginModule plugin;
  if (const int r = PluginLoad(&plugin, modulePath)) return r;
  const bool present = needsConfigure ? plugin.configure != nullptr : plugin.openPlugin != nullptr;
  int result = kRunOk;
  if (present) {
    ConsoleBridgeLend();
    start(plugin);
    ConsoleBridgeReclaim();
    EditorRemoveClosedFiles();
  } else {
    result = HostFail(kRunNoEntry, needsConfigure ? "the plug-in has no Configure"
                                                  : "the plug-in has no OpenPlugin");
  }
  PluginUnload(&plugin);
  return result;
}

// One OpenPlugin call, with what the plug-in asks of the host counted
// afresh (HostRunShowedOnlyFailure).
void OpenPlugin(PluginModule& plugin, int openFrom, intptr_t item) {
  Host().pluginWarnings = 0;
  Host().pluginDialogs = 0;
  plugin.openPlugin(openFrom, item);
}

}  // namespace

bool HostRunShowedOnlyFailure() { return Host().pluginWarnings > 0 && Host().pluginDialogs == 0; }

int HostRunCommandLine(const char* modulePath, const char* oemText) {
  PanelLoad(nullptr);
  return WithPlugin(modulePath, false, [&](PluginModule& plugin) {
    // The text after the prefix, trailing blanks removed, in a buffer of the
    // host's own (the plug-in may keep the pointer for the call).
    char text[1024];
    std::snprintf(text, sizeof text, "%s", oemText ? oemText : "");
    for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t');)
      text[--n] = 0;
    OpenPlugin(plugin, OPEN_COMMANDLINE, reinterpret_cast<intptr_t>(text));
  });
}

int HostRunPluginsMenu(const char* modulePath, const char* initialName) {
  return WithPlugin(modulePath, false, [&](PluginModule& plugin) {
    PanelLoad(initialName);
    PanelRun([&] {
      OpenPlugin(plugin, OPEN_PLUGINSMENU, 0);
      EditorRemoveClosedFiles();
    });
  });
}

int HostRunConfigure(const char* modulePath) {
  PanelLoad(nullptr);
  return WithPlugin(modulePath, true, [](PluginModule& plugin) { plugin.configure(0); });
}
