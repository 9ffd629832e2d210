// Row navigation: the cursor over the records of the window, page moves, the
// first and last record, the go-to-record dialog and bringing a search match
// into view. Moves answer a redraw level; GoToRecord and ShowMatch draw what
// they change and answer kCommandChanged (done) or kCommandNothing.
#pragma once

#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

// Search modes: which records a search or replace visits.
enum SearchMode : uint16_t { kSearchUnmarked = 1, kSearchMarked = 2, kSearchAll = 3 };

RedrawLevel MoveUp(Browser& b, uint16_t rows);
RedrawLevel MoveDown(Browser& b, uint16_t rows);
RedrawLevel GoFirstRecord(Browser& b);
RedrawLevel GoLastRecord(Browser& b);
CommandResult GoToRecord(Browser& b);
CommandResult ShowMatch(Browser& b, uint16_t mode);
// A window that ends before the grid does while records lie above it gets
// them: the top record moves up until the last record (the last marked one
// in the marked-only view) sits on the last grid row, and the cursor row
// follows, so the cursor stays on its record. Draws nothing.
void FillRecordWindow(Browser& b);
