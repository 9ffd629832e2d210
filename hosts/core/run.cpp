// The run entries both front ends call: load the plug-in, start it from the
// command line, the panel or the configuration menu, remove the files of
// closed delete-on-close editors, unload.
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/core/console_bridge.h"
#include "hosts/core/editor.h"
#include "hosts/core/front_end.h"
#include "hosts/core/host_codepages.h"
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

namespace {

// The batch entry's writer: OEM text to the stream in the terminal's
// encoding; control bytes (line breaks, tabs, the progress line's carriage
// return and erase) pass as they are.
void WriteBatchText(void*, int stream, const char* oemText) {
  std::string out;
  for (const char* p = oemText; *p; ++p) {
    const char* run = p;
    while (static_cast<unsigned char>(*p) >= 0x20) ++p;
    out += OemToUtf8(std::string_view(run, static_cast<size_t>(p - run)));
    if (!*p) break;
    out.push_back(*p);
  }
  std::FILE* to = stream == 1 ? stdout : stderr;
  std::fputs(out.c_str(), to);
  std::fflush(to);
}

}  // namespace

int HostRunBatch(const char* modulePath, int argc, const char* const* args, bool errorIsTerminal) {
  HostInstallBatch();
  PluginModule plugin;
  int status = 1;
  if (PluginLoad(&plugin, modulePath) == kRunOk) {
    const auto run = reinterpret_cast<RunBatchFn>(ModuleSymbol(plugin.handle, "RunBatch"));
    std::vector<std::string> oem(static_cast<size_t>(argc));
    std::vector<const char*> words;
    bool converted = true;
    for (int i = 0; i < argc; ++i) {
      char name[4096];
      if (!PlatNameFromSystem(args[i], name, sizeof name)) {
        HostFail(kRunBadCommand, std::string("code page ") + std::to_string(PlatOemCodePage()) +
                                     " has no character for: " + args[i]);
        converted = false;
        break;
      }
      oem[static_cast<size_t>(i)] = name;
      words.push_back(oem[static_cast<size_t>(i)].c_str());
    }
    if (!run) {
      HostFail(kRunNoEntry, "the plug-in has no batch commands");
    } else if (converted) {
      const BatchCall call{argc, words.data(), WriteBatchText, nullptr, errorIsTerminal ? 1 : 0};
      status = run(&call);
    }
    PluginUnload(&plugin);
  }
  HostShutdown();
  return status;
}
