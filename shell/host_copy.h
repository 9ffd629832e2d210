// The module-wide copies of the host's startup record and standard functions.
// SetStartupInfo fills them once; every call the plug-in makes into the host
// goes through them (hostInfo.FSF points at hostFunctions). Zero until then.
#pragma once

#include "shell/host_api.h"

extern PluginStartupInfo hostInfo;
extern FarStandardFunctions hostFunctions;
