// Deletion flags: the record under the cursor (Del) and every marked record
// (Ctrl+D deletes, Ctrl+I restores). Both draw what they change themselves and
// answer kCommandChanged when a repaint is due.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

CommandResult ToggleDeleted(Browser& b);
// flag '*' deletes, ' ' restores.
CommandResult SetDeletedOnMarked(Browser& b, char flag);
