// The run entries both front ends call: load the plug-in, start it from the
// command line, the panel or the configuration menu, remove the files of
// closed delete-on-close editors, unload.
#include <cstring>

#include "hosts/core/editor.h"
#include "hosts/core/front_end.h"
#include "hosts/core/host_state.h"
#include "hosts/core/loader.h"
#include "hosts/core/panel.h"

namespace {

void AfterCall() { EditorRemoveClosedFiles(); }

}  // namespace

int HostRunCommandLine(const char* modulePath, const char* oemText) {
  Host().lastError.clear();
  PanelLoad(nullptr);
  PluginModule plugin;
  if (const int r = PluginLoad(&plugin, modulePath)) return r;
  if (!plugin.openPlugin) {
    PluginUnload(&plugin);
    return HostFail(kRunNoEntry, "the plug-in has no OpenPlugin");
  }
  // The text after the prefix, trailing blanks removed, in a buffer of the
  // host's own (the plug-in may keep the pointer for the call).
  char text[1024];
  std::snprintf(text, sizeof text, "%s", oemText ? oemText : "");
  for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t');)
    text[--n] = 0;
  plugin.openPlugin(OPEN_COMMANDLINE, reinterpret_cast<intptr_t>(text));
  AfterCall();
  PluginUnload(&plugin);
  return kRunOk;
}

int HostRunPluginsMenu(const char* modulePath, const char* initialName) {
  Host().lastError.clear();
  PluginModule plugin;
  if (const int r = PluginLoad(&plugin, modulePath)) return r;
  if (!plugin.openPlugin) {
    PluginUnload(&plugin);
    return HostFail(kRunNoEntry, "the plug-in has no OpenPlugin");
  }
  PanelLoad(initialName);
  PanelRun([&] {
    plugin.openPlugin(OPEN_PLUGINSMENU, 0);
    AfterCall();
  });
  PluginUnload(&plugin);
  return kRunOk;
}

int HostRunConfigure(const char* modulePath) {
  Host().lastError.clear();
  PanelLoad(nullptr);
  PluginModule plugin;
  if (const int r = PluginLoad(&plugin, modulePath)) return r;
  if (!plugin.configure) {
    PluginUnload(&plugin);
    return HostFail(kRunNoEntry, "the plug-in has no Configure");
  }
  plugin.configure(0);
  AfterCall();
  PluginUnload(&plugin);
  return kRunOk;
}
