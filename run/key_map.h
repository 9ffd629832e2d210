// The key map of the browse screen: every key of the command table goes to
// its command.
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

// TRUE for every key of the key map (consumed), FALSE for the host's own.
int KeyHandler(HANDLE dialog, Browser& b, int key);
