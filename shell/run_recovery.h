// What an interrupted run left, put right when the next one meets it: at
// the start of a run, the pair commit of an export to its table (completed or
// rolled back, engine/pair_commit.h) and the temporary files of processes
// that are gone, in the table's folder and the host's temporary folder;
// before a DBF export, the export job recovers an earlier one to its name
// and this says so. A recovery is said in a box; removing leftovers is not.
#pragma once

#include "shell/browser.h"

void RecoverAtStart(const Browser& b);
// Says what the recovery (PairRecovery) of an earlier export to target did,
// when it did something to say, in the box of that file.
void ReportExportRecovery(const Browser& b, const char* target, int recovery);
