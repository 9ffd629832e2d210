// The panel of the current folder: what Control(INVALID_HANDLE_VALUE,
// FCTL_GETPANELINFO) reports to the plug-in, and the panel screen the
// plug-ins-menu start shows.
#pragma once

#include <functional>

#include "shell/host_api.h"

// Reads the current folder into the panel; the cursor goes to the entry of
// that name when given and present, else to the first entry.
void PanelLoad(const char* oemCursorName);
// Shows the panel until Esc or F10; Enter on a file calls open (the panel
// cursor then stands on it), Enter on a folder enters it.
void PanelRun(const std::function<void()>& open);

int HOST_API HostControl(HANDLE plugin, int command, void* param);
