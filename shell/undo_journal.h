// The run's undo journal (engine/run_journal.h): where it lies (beside the
// table, or, when the table's folder takes no new file, in the template
// folder under a name made of the table's whole path), made for a table
// open for writing and ended with the run or by a pack. The recovery at the
// next start looks in both places.
#pragma once

#include "engine/run_journal.h"
#include "shell/browser.h"

// The two places for the table at fileName; false for beside when the path
// does not fit. fallback is "" when there is no template folder.
bool JournalPlaces(const Browser& b, char beside[kJournalPathMax], char fallback[kJournalPathMax]);
// Watches the open table with a new journal, bounded by the setting
// "UndoLimit"; nothing for a table open for reading only.
void StartJournal(Browser& b);
// Ends the history: the journal removed.
void EndJournal(Browser& b);
// Tells the user once a run that its changes cannot be undone, when no
// journal file could be made.
void TellJournalMissing(Browser& b);
