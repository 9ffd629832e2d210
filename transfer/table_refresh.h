// What the import and the pack do to the browse state after the number of
// records changed: the marks dropped when they no longer fit (mark_set.h),
// the F5 label following, and the window placed anew.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Every mark discarded and the F5 label blank. The caller then draws the
// window (ShowWindowFrom), which brings the title and the grid in line.
void ClearMarks(Browser& b);
// The marks dropped when the records outgrew their set (DropOutgrownMarks),
// and then the F5 label blank; true when that happened.
bool FitMarksToRecords(Browser& b);
// The cursor on grid row 0 with record top (at least 1) in the first row;
// the grid and the whole title drawn again.
void ShowWindowFrom(Browser& b, uint32_t top);
