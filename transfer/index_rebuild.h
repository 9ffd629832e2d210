// The rebuild of the table's kept index files on request (Alt+Shift+F2):
// the question, every kept file written again from a sort of the table's
// keys, and the report (how many, or the file that could not be).
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

// kCommandChanged when anything was rebuilt (the grid drawn again in its
// order), kCommandNothing otherwise.
CommandResult RebuildIndexes(Browser& b);
