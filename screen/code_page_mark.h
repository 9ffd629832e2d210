// The view a standard table's code page mark (header byte 29) asks for when
// it opens: the host's OEM code page shows the text as stored (DOS mode);
// the ANSI code page converts with Windows; a host code table of that page
// (its name ends in the page's number, as CP1251 or IBM866) converts with
// that table; any other page, or no mark, leaves the view of the settings.
// Tables in the system's own layout keep the view of the settings.
#pragma once

#include "shell/browser.h"

// The 1-based host code table whose name names code page page, or 0.
int HostTableOfCodePage(int page);
void ApplyCodePageMark(Browser& b);
