// What the import and the pack do to the browse state after the number of
// records changed: the mark set kept only while it covers the records with a
// spare word (so that mark-all and invert stay inside it), else dropped
// together with the marked-only view; and the window placed anew.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Discards every mark: the set is freed, the counts are 0, the marked-only
// view is off and the F5 label blank. The caller then draws the window
// (ShowWindowFrom), which brings the title and the grid in line.
void DropMarks(Browser& b);
// Keeps the set when it has room for the record count and one spare word,
// otherwise drops it and allocates an empty one sized for the records.
// Answers true when marks were dropped.
bool FitMarksToRecords(Browser& b);
// The cursor on grid row 0 with record top (at least 1) in the first row;
// the grid and the whole title drawn again.
void ShowWindowFrom(Browser& b, uint32_t top);
