// A plug-in used only by the host's tests. It has the five entry points and
// nothing else, keeps its own copies of the startup record and the standard
// functions, and reaches the host only through them:
//  - OpenPlugin(OPEN_COMMANDLINE, "call <address>") runs the test's scenario
//    function at that address (the test and the probe share one process)
//    with the probe's copy of the startup record;
//  - OpenPlugin(OPEN_COMMANDLINE, other text) shows the text in a message;
//  - OpenPlugin(OPEN_PLUGINSMENU) writes the file under the panel cursor to
//    probe.log in the current folder; Configure(n) writes "configure n" there.
#include <cstdio>
#include <cstring>

#include "shell/host_api.h"

#if defined(_WIN32)
#define PROBE_EXPORT extern "C"
#else
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

PluginStartupInfo info;
FarStandardFunctions fsf;
const char* const kMenu[] = {"Probe"};

using Scenario = void (*)(const PluginStartupInfo& info);

void Log(const char* text) {
  if (FILE* f = std::fopen("probe.log", "ab")) {
    std::fputs(text, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

}  // namespace

PROBE_EXPORT int HOST_API GetMinFarVersion() { return kMinHostVersion; }

PROBE_EXPORT void HOST_API SetStartupInfo(const PluginStartupInfo* from) {
  info = *from;
  fsf = *from->FSF;
  info.FSF = &fsf;
}

PROBE_EXPORT void HOST_API GetPluginInfo(PluginInfo* out) {
  out->StructSize = sizeof *out;
  out->PluginMenuStrings = kMenu;
  out->PluginMenuStringsNumber = 1;
  out->PluginConfigStrings = kMenu;
  out->PluginConfigStringsNumber = 1;
  out->CommandPrefix = "probe";
}

PROBE_EXPORT HANDLE HOST_API OpenPlugin(int openFrom, intptr_t item) {
  if (openFrom == OPEN_PLUGINSMENU) {
    PanelInfo panel;
    char line[400];
    if (!info.Control(INVALID_HANDLE_VALUE, FCTL_GETPANELINFO, &panel) || panel.ItemsNumber == 0) {
      Log("no panel");
    } else {
      std::snprintf(line, sizeof line, "open %s (%d of %d, plugin %d)",
                    panel.PanelItems[panel.CurrentItem].FindData.cFileName, panel.CurrentItem,
                    panel.ItemsNumber, panel.Plugin);
      Log(line);
    }
  } else if (openFrom == OPEN_COMMANDLINE) {
    const char* text = reinterpret_cast<const char*>(item);
    void* address = nullptr;
    if (std::sscanf(text, "call %p", &address) == 1 && address) {
      reinterpret_cast<Scenario>(address)(info);
    } else {
      char message[600];
      std::snprintf(message, sizeof message, "Probe\n%s\nOK", text);
      info.Message(info.ModuleNumber, FMSG_ALLINONE, nullptr,
                   reinterpret_cast<const char* const*>(message), 0, 1);
    }
  }
  return INVALID_HANDLE_VALUE;
}

PROBE_EXPORT int HOST_API Configure(int number) {
  char line[40];
  std::snprintf(line, sizeof line, "configure %d", number);
  Log(line);
  return 0;
}
