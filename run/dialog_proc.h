// The main dialog procedure of the browse screen: the routing of the host's
// messages to the key map, the mouse, the numbered key-bar commands and the
// console resize.
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

HostLong HOST_API DialogProc(HANDLE dialog, int message, int param1, HostLong param2);

// The command of key-bar slot 1 … 10 (the command of the slot's key); other
// numbers do nothing.
void RunCommand(HANDLE dialog, Browser& b, int slot);
