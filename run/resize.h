// A new console size: the cell buffer, the dialog items and the window follow.
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

// items is the dialog's item array.
void ResizeScreen(HANDLE dialog, Browser& b, FarDialogItem* items, int width, int height);
