// What an interrupted run left, put right when the next one meets it: at
// the start of a run, the pair commit of an export to its table (completed or
// rolled back, engine/pair_commit.h), the undo journal of a run that did not
// end (its last change rolled back or kept, as the user answers,
// engine/journal_recovery.h), and the temporary files of processes that are
// gone, in the table's folder and the host's temporary folder;
// before a DBF export, the export job recovers an earlier one to its name
// and this says so. A recovery is said in a box; removing leftovers is not.
#pragma once

#include "shell/browser.h"

// True when a journal showed that a run which did not end changed the
// table: its index files are then to be written again from the records.
bool RecoverAtStart(const Browser& b);
// Says what the recovery (PairRecovery) of an earlier export to target did,
// when it did something to say, in the box of that file.
void ReportExportRecovery(const Browser& b, const char* target, int recovery);
