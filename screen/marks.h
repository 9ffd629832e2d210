// Record marks: the MarkSet (one bit per record in 16-bit words, the most
// significant bit for the lowest record), its counters, the moves between
// marked records, the window placement of the marked-only view and the
// refresh after every change. A record beyond the set's capacity is unmarked.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Makes sure the set exists (sized for the record count plus 256); false
// (error 4 reported) when the heap refuses.
bool EnsureMarkSet(Browser& b);
bool IsMarked(const Browser& b, uint32_t record);
void SetMark(Browser& b, uint32_t record);
void ToggleMark(Browser& b, uint32_t record);
void MarkAll(Browser& b);
void UnmarkAll(Browser& b);
void InvertMarks(Browser& b);
// Marks the records flagged deleted from the cursor record to the last one;
// a read failure reports error 2 and ends the walk.
void MarkDeleted(Browser& b);
int NextMarked(Browser& b);  // redraw level
int PrevMarked(Browser& b);  // redraw level
void PlaceWindowOnMarks(Browser& b);
// The F5 label, the marked count in the title and the grid.
void MarksRefresh(Browser& b);
// The F5 label alone: blank without marks, else the view the key switches to.
void DrawMarksLabel(Browser& b);
// The record under the cursor.
inline uint32_t CursorRecord(const Browser& b) { return b.rowMap[b.cursorRow]; }
