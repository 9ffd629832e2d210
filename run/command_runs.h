// The multi-step runs the keys and the key bar share: a search match brought
// into view, acting on the answer of the search and condition dialogs,
// search again, the confirmed replace loop, the export run with its timing,
// and the F5 switch of the marked-only view.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"
#include "shell/host_api.h"

// The next match in the search mode brought into view (the window moved to
// it, its column made current when all columns are searched), drawn; with
// fromCursor the cursor record's current field is searched too. The walk
// shows the progress meter and stops at Esc. Past the last record the user
// may go on from the first one (not within a replace run); a search that
// finds nothing says so, except within a replace run or after Esc. Answers
// kCommandChanged when one was found.
CommandResult ShowMatch(Browser& b, uint16_t mode, bool fromCursor);
void ActOnSearchResult(HANDLE dialog, Browser& b, SearchAnswer result);
// The next match of the search or the conditions in all records; nothing
// without a search text, conditions or a whole-field search.
CommandResult SearchAgain(Browser& b);
// The replace dialog and its run, confirmed or not (the caller refuses a
// read-only table).
void ReplaceCommand(HANDLE dialog, Browser& b);
void ExportCommand(HANDLE dialog, Browser& b);
// Switches the marked-only view (nothing without marks); the caller
// refreshes the marks.
CommandResult SwitchMarkedView(Browser& b);
