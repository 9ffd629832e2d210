// The rebuild of the table's kept index files on request (Alt+Shift+F2):
// the question, every kept file written again from a sort of the table's
// keys, and the report (how many, or the file that could not be).
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

// kCommandChanged when anything was rebuilt (the grid drawn again in its
// order), kCommandNothing otherwise.
CommandResult RebuildIndexes(Browser& b);
// The same without the question, for a table a run that did not end changed
// (its keeper's last write never ended, or its last step was rolled back):
// says only what went wrong.
void RebuildAfterInterruptedRun(Browser& b);
