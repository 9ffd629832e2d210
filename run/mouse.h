// Mouse clicks on the browse screen: the grid, the header, the title and the
// key bar.
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

void MouseHandler(HANDLE dialog, Browser& b, int item, const HostMouseEvent& event);
