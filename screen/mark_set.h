// The browse run's MarkSet (engine/mark_bits.h): made on first use for the records
// of the table, and the operations of the mark keys on it, with the count
// kept in the Browser. A record beyond the set's capacity is unmarked.
// Nothing here draws.
#pragma once

#include <cstdint>

#include "engine/mark_bits.h"
#include "shell/browser.h"

// Makes sure the set exists (sized for the record count plus 256); false
// (error 4 reported) when the heap refuses.
bool EnsureMarkSet(Browser& b);
// Discards every mark: the set is freed, the counts are 0 and the
// marked-only view is off (the caller redraws).
void DropMarks(Browser& b);
// After records were added: when the count has outgrown the set (N + 16 >
// capacity, so the word-wise operations always keep a spare word), the
// marks are dropped, a fresh empty set is made for the new count and the
// marked-only view ends. True when that happened (the caller refreshes the
// marks on screen).
bool DropOutgrownMarks(Browser& b);
// The run's set as plain data (the words stay the Browser's).
MarkSet MarksOf(const Browser& b);
bool IsMarked(const Browser& b, uint32_t record);
void SetMark(Browser& b, uint32_t record);
void ToggleMark(Browser& b, uint32_t record);
void MarkAll(Browser& b);
void UnmarkAll(Browser& b);
void InvertMarks(Browser& b);
// The first marked record at or after `from`, the last at or before it; 0
// when there is none.
uint32_t FirstMarkedFrom(const Browser& b, uint32_t from);
uint32_t LastMarkedFrom(const Browser& b, uint32_t from);
// The marked records as a job's selection; every record when none is marked.
RecordSelection MarkedSelection(const Browser& b);
// The record under the cursor.
inline uint32_t CursorRecord(const Browser& b) { return b.rowMap[b.cursorRow]; }
