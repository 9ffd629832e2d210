// The startup record the host hands to SetStartupInfo, and the host
// functions that need no module of their own (Text, SaveScreen,
// RestoreScreen, CmpName, AdvControl, the directory-list and viewer calls
// this host does not offer).
#pragma once

#include "shell/host_api.h"

// The host's version word: 1.70 build 1634.
inline constexpr int kHostVersion = 0x06620146;
inline constexpr int kPluginNumber = 0;

// Fills both records; info->FSF points at fsf.
void StartupInfoFill(PluginStartupInfo* info, FarStandardFunctions* fsf, const char* oemModulePath);
