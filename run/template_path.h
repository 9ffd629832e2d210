// Where a table's view template lives: the template folder of the platform
// (the plug-in's own folder on Windows, the user's data folder on POSIX) and
// the table's full, resolved path in it with its extension changed to
// ".tpl" (on Windows that places it beside the table).
#pragma once

#include "shell/browser.h"

// The template file of the open table (fileName resolved) into path (kPathMax); false
// when there is no template folder or the path would not fit, and then
// nothing is loaded, saved or removed.
bool TemplatePath(const Browser& b, char* path);
