// The plug-in loader: the module is opened, its five entry points are
// looked up by their plain names (nothing else of the module is touched),
// the version it asks for is checked, and SetStartupInfo and GetPluginInfo
// are called. Failures answer a HostRunResult with HostLastError set.
#pragma once

#include <string>

#include "shell/host_api.h"

struct PluginModule {
  void* handle = nullptr;
  GetMinFarVersionFn getMinFarVersion = nullptr;
  SetStartupInfoFn setStartupInfo = nullptr;
  GetPluginInfoFn getPluginInfo = nullptr;
  OpenPluginFn openPlugin = nullptr;
  ConfigureFn configure = nullptr;
  PluginInfo info{};
};

int PluginLoad(PluginModule* plugin, const char* modulePath);
void PluginUnload(PluginModule* plugin);

// One implementation per operating system: open, look up and close a
// module; the module's full path in the OEM code page.
void* ModuleOpen(const char* path, std::string* error);
void* ModuleSymbol(void* module, const char* name);
void ModuleClose(void* module);
std::string ModuleOemPath(const char* path);
