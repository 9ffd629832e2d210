// Row navigation: the cursor over the records of the window, page moves, the
// first and last record, the go-to-record dialog, and the grid row of a
// record. Moves answer a redraw level; GoToRecord draws what it
// changes and answers kCommandChanged (done) or kCommandNothing.
#pragma once

#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

RedrawLevel MoveUp(Browser& b, uint16_t rows);
RedrawLevel MoveDown(Browser& b, uint16_t rows);
RedrawLevel GoFirstRecord(Browser& b);
RedrawLevel GoLastRecord(Browser& b);
CommandResult GoToRecord(Browser& b);
// The grid row showing the record, or -1.
int RowOfRecord(const Browser& b, uint32_t record);
// A window that ends before the grid does while records lie above it gets
// them: the top record moves up until the last record (the last marked one
// in the marked-only view) sits on the last grid row, and the cursor row
// follows, so the cursor stays on its record. Draws nothing.
void FillRecordWindow(Browser& b);
