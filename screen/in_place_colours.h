// The dialog procedure of the in-place field editor: its edit line takes the
// colours of the screen (r, or s on a marked record; q as the third byte).
#pragma once

#include "shell/host_api.h"

HostLong HOST_API InPlaceEditorProc(HANDLE dialog, int message, int param1, HostLong param2);
