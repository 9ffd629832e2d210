// What the import and the pack do to the browse state after the number of
// records changed: the marks dropped when they no longer fit (mark_set.h),
// the F5 label following, and the window placed anew; and what a redraw does
// first, when another program may have cut or grown the table meanwhile.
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
// Before a redraw: the table taken afresh from its file (RefreshTable), so
// that the grid shows what the file holds now. When that changed the number
// of records, the marks of records that are gone are dropped (and with the
// last of them the marked-only view), a set the records outgrew is dropped
// as after an append, a window whose top record is gone is placed on the
// last records, and the whole title is drawn (its count).
void FollowTableFile(Browser& b);
