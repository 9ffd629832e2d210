// The view the code page a table names asks for when it opens (its .cpg,
// else for a standard table its mark, header byte 29): the host's OEM code
// page shows the text as stored (DOS mode); the ANSI code page converts with
// Windows; another page converts with the host's code table of that page
// (its name names the page, as CP1251 or IBM866 do), else with the page's
// own tables; UTF-8 gets the UTF-8 view. A page the system cannot convert,
// or none named, leaves the view of the settings. The UTF-8 view is also
// there on request for a table whose text is UTF-8 throughout.
#pragma once

#include <cstddef>

#include "shell/browser.h"

// The code page a code table's name names ("CP1251", "IBM866", "KOI8-R"), 0
// for none.
int CodePageOfTableName(const char* name, size_t size);
// The 1-based host code table whose name names code page page, or 0.
int HostTableOfCodePage(int page);
// Notes the page the table names (tableCodePage) and applies its view.
void ApplyCodePageMark(Browser& b);
// True when every text field of the first records (a sample of at most a
// megabyte of them) holds valid UTF-8; otherwise a notice names the first
// record and field that does not, and the answer is false.
bool TableTextIsUtf8(Browser& b);
