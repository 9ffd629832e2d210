// The five entry points the host looks up by name, and the module-wide copies
// of the host's tables they keep. A null record from the host is ignored.
// OpenPlugin runs one browse run and never opens a panel; Configure runs the
// configuration dialog and always answers 0 (the host has nothing to redraw).
#include "run/entry_points.h"

#include "engine/engine_heap.h"
#include "run/browse_run.h"
#include "run/config_dialog.h"
#include "shell/browser.h"
#include "shell/host_api.h"
#include "shell/host_copy.h"

#if defined(_WIN32)
#define TABULOR_EXPORT  // exported by name through Tabulor.def
#else
#define TABULOR_EXPORT __attribute__((visibility("default")))
#endif

PluginStartupInfo hostInfo;
FarStandardFunctions hostFunctions;

namespace {

// The one string for the plug-ins menu, the configuration menu and the
// command-line prefix.
const char* const kMenuStrings[] = {"Tabulor"};

constexpr size_t kConfigHeapStart = 128 * 1024;

}  // namespace

extern "C" {

TABULOR_EXPORT int HOST_API GetMinFarVersion() { return kMinHostVersion; }

// The host hands over records on its stack: keep copies, and point the
// copy's FSF at our own copy of the standard functions.
TABULOR_EXPORT void HOST_API SetStartupInfo(const PluginStartupInfo* info) {
  if (info == nullptr) return;
  hostInfo = *info;
  if (info->FSF != nullptr) hostFunctions = *info->FSF;
  hostInfo.FSF = &hostFunctions;
}

// Writes only what we announce; Flags and the disk menu stay as the host set them.
TABULOR_EXPORT void HOST_API GetPluginInfo(PluginInfo* info) {
  if (info == nullptr) return;
  info->StructSize = sizeof(PluginInfo);
  info->PluginMenuStrings = kMenuStrings;
  info->PluginMenuStringsNumber = 1;
  info->PluginConfigStrings = kMenuStrings;
  info->PluginConfigStringsNumber = 1;
  info->CommandPrefix = kMenuStrings[0];
}

TABULOR_EXPORT HANDLE HOST_API OpenPlugin(int openFrom, intptr_t item) {
  return RunPlugin(openFrom, item);
}

// From the host's configuration menu (item 0 or more) the dialog gets a heap
// of its own for its lists, gone before we answer; from the browse screen (-1)
// the run's heap is current already.
TABULOR_EXPORT int HOST_API Configure(int itemNumber) {
  if (itemNumber < 0) {
    ConfigDialog();
    return 0;
  }
  PlatHeap heap = PlatHeapCreate(kConfigHeapStart);
  if (!heap) return 0;
  SetEngineHeap(heap);
  ConfigDialog();
  SetEngineHeap(runHeap);
  PlatHeapDestroy(heap);
  return 0;
}

}  // extern "C"
