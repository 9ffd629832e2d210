// The commands on record marks: marking the deleted records, the moves
// between marked records, the window placement of the marked-only view and
// the refresh after every change. The set itself is in mark_set.h.
#pragma once

#include <cstdint>

#include "screen/mark_set.h"
#include "shell/answers.h"
#include "shell/browser.h"

// Marks the records flagged deleted from the cursor record to the last one;
// a read failure reports error 2 and ends the walk.
void MarkDeleted(Browser& b);
RedrawLevel NextMarked(Browser& b);
RedrawLevel PrevMarked(Browser& b);
void PlaceWindowOnMarks(Browser& b);
// The F5 label, the marked count in the title and the grid.
void MarksRefresh(Browser& b);
