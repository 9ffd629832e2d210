// Undo and redo on the browse screen (Ctrl+Z or Alt+Backspace, Ctrl+Shift+Z
// or Alt+Shift+Backspace): the last step of the run's journal taken back or
// done again (engine/run_journal.h), a question before a value another
// program changed since is written over, and a box when something was done
// otherwise than asked (appended records flagged deleted instead of cut,
// records left to the other program, memo blocks that stay). Refused on a
// table open for reading only, saying why.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

CommandResult UndoCommand(Browser& b, bool redo);
