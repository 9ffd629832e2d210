// The entry points the host calls (declared for the plug-in's own callers:
// the browse screen opens the configuration with Configure(-1)).
#pragma once

#include "shell/host_api.h"

extern "C" {
HANDLE HOST_API OpenPlugin(int openFrom, intptr_t item);
int HOST_API Configure(int itemNumber);
}
