// The standard functions (FarStandardFunctions) of the host.
#pragma once

#include "shell/host_api.h"

void StandardFunctionsFill(FarStandardFunctions* fsf);
