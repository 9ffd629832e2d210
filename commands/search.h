// Text search (F7, Ctrl+F) on the browse run: the dialog, the search job
// filled from the run, marking or unmarking every match from the cursor
// record on, and the report of a search. A walk moves forward; going on from
// record 1 is the browse run's question (command_runs.h); the walks
// themselves are in search_job.h.
#pragma once

#include <cstdint>

#include "commands/search_job.h"
#include "shell/host_api.h"
#include "shell/answers.h"
#include "shell/browser.h"

SearchAnswer SearchDialog(Browser& b);

// Pieces the search and the replace dialog share: a button whose right edge
// is 5 cells left of x = right; the wildcard line (the two characters at
// x = 5 of row y, its label at x = 9); the characters typed into that line
// taken over, each only when given.
void PlaceRightButton(FarDialogItem& item, int right, int y, int message);
void PlaceWildcards(const Browser& b, FarDialogItem& line, FarDialogItem& label, int y);
void TakeWildcards(Browser& b, const FarDialogItem& line);

// The search job of the browse run: its prepared key, wildcards and options
// (or its conditions), the shown columns with the current one, the cursor
// record, the marked-only view and a replace run's replacement, and the
// match point of its search area. KeepMatch hands the match point back.
void FillSearchJob(Browser& b, uint16_t mode, SearchJob& job);
void KeepMatch(Browser& b, const SearchJob& job);

// Marks (or unmarks) every record from the cursor record on that matches the
// text or, with ConditionSearch, the conditions; shows the report (and a
// read failure first), and answers how many records matched.
uint32_t MarkMatches(Browser& b, bool mark);
// Nothing found (count 0) or the count of a mark-all, with the text or the
// conditions searched for; with stoppedAt, the record before which Esc
// stopped the walk.
void SearchReport(Browser& b, uint32_t count, uint32_t stoppedAt = 0);
