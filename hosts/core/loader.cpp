// Loading a plug-in and the version check: a module whose GetMinFarVersion
// asks for a newer host (a higher version, or the same version with a
// higher build) is refused and unloaded.
#include "hosts/core/loader.h"

#include <cstring>

#include "hosts/core/front_end.h"
#include "hosts/core/host_state.h"
#include "hosts/core/language.h"
#include "hosts/core/startup_info.h"

namespace {

// Gives a module symbol its function type. A null result means the plug-in lacks that entry point,
// which is why PluginLoad tests the pointers before calling them.
template <typename Fn>
Fn Lookup(void* module, const char* name) {
  return reinterpret_cast<Fn>(ModuleSymbol(module, name));
}

}  // namespace

int PluginLoad(PluginModule* p, const char* modulePath) {
  *p = PluginModule{};
  std::string error;
  p->handle = ModuleOpen(modulePath, &error);
  if (!p->handle) return HostFail(kRunLoadFailed, "cannot load " + std::string(modulePath) + ": " + error);
  p->getMinFarVersion = Lookup<GetMinFarVersionFn>(p->handle, "GetMinFarVersion");
  p->setStartupInfo = Lookup<SetStartupInfoFn>(p->handle, "SetStartupInfo");
  p->getPluginInfo = Lookup<GetPluginInfoFn>(p->handle, "GetPluginInfo");
  p->openPlugin = Lookup<OpenPluginFn>(p->handle, "OpenPlugin");
  p->configure = Lookup<ConfigureFn>(p->handle, "Configure");
  if (p->getMinFarVersion) {
    // The low word is the version and the high word the build. If both sides have version 0x346, a
    // wanted build of 100 is refused by a host of build 80. Unsigned values keep the shift free of
    // sign bits.
    const uint32_t wanted = static_cast<uint32_t>(p->getMinFarVersion());
    const uint32_t host = kHostVersion;
    const uint32_t wantedVersion = wanted & 0xFFFF, hostVersion = host & 0xFFFF;
    if (wantedVersion > hostVersion || (wantedVersion == hostVersion && (wanted >> 16) > (host >> 16))) {
      // Unloading also resets the structure, so no pointer into the closed module remains after a
      // refusal.
      PluginUnload(p);
      return HostFail(kRunVersionRefused, "the plug-in needs a newer host");
    }
  }
  Host().moduleOemPath = ModuleOemPath(modulePath);
  // Messages are loaded before SetStartupInfo and GetPluginInfo, so HostGetMsg can already answer
  // while they run.
  LanguageLoad(Host().moduleOemPath, Host().settings.language);
  if (p->setStartupInfo) {
    // Both structures end with this block, so a plug-in must copy what it wants to keep.
    PluginStartupInfo info;
    FarStandardFunctions fsf;
    StartupInfoFill(&info, &fsf, Host().moduleOemPath.c_str());
    p->setStartupInfo(&info);
  }
  if (p->getPluginInfo) p->getPluginInfo(&p->info);
  return kRunOk;
}

void PluginUnload(PluginModule* p) {
  // The handle is null after the reset, so a second call closes nothing.
  if (p->handle) ModuleClose(p->handle);
  *p = PluginModule{};
}
