// The commands on marks: marking the deleted records, the moves between
// marked records, the window placement of the marked-only view and the
// refresh after every change. The marked-only moves scan bits, never records.
#include "screen/marks.h"

#include "screen/grid.h"
#include "screen/title.h"
#include "shell/messages.h"
#include "shell/report_error.h"

void MarkDeleted(Browser& b) {
  if (!EnsureMarkSet(b)) return;
  const uint32_t n = RecordCount(b);
  // r in 64 bits: a count of 2^32 - 1 would never be passed by a 32-bit one.
  for (uint64_t r = CursorRecord(b); r <= n; ++r) {
    if (ReadRecord(b.table, static_cast<uint32_t>(r)) != kRecordOk) {
      ReportError(b, kErrRecord);
      return;
    }
    if (b.table.recordBuffer[0] == '*') SetMark(b, static_cast<uint32_t>(r));
  }
}

RedrawLevel NextMarked(Browser& b) {
  if (!b.marks) return kRedrawNothing;
  for (int row = b.cursorRow + 1; row <= b.lastRow; ++row) {
    if (IsMarked(b, b.rowMap[row])) {
      UnhighlightCursor(b);
      b.cursorRow = static_cast<int16_t>(row);
      return kRedrawCursorRow;
    }
  }
  const uint32_t bottom = b.rowMap[b.lastRow];
  if (bottom >= RecordCount(b)) return kRedrawNothing;
  const uint32_t r = FirstMarkedFrom(b, bottom + 1);
  if (r == 0) return kRedrawNothing;
  UnhighlightCursor(b);
  b.rowMap[0] = r;
  b.cursorRow = 0;
  return kRedrawWindow;
}

RedrawLevel PrevMarked(Browser& b) {
  if (!b.marks) return kRedrawNothing;
  for (int row = b.cursorRow - 1; row >= 0; --row) {
    if (IsMarked(b, b.rowMap[row])) {
      UnhighlightCursor(b);
      b.cursorRow = static_cast<int16_t>(row);
      return kRedrawCursorRow;
    }
  }
  const uint32_t top = b.rowMap[0];
  if (top < 2) return kRedrawNothing;
  const uint32_t r = LastMarkedFrom(b, top - 1);
  if (r == 0) return kRedrawNothing;
  UnhighlightCursor(b);
  b.rowMap[0] = r;
  b.cursorRow = 0;
  return kRedrawWindow;
}

void PlaceWindowOnMarks(Browser& b) {
  if (!b.marks) return;
  b.cursorRow = 0;
  for (int row = 0; row <= b.lastRow; ++row) {
    if (IsMarked(b, b.rowMap[row])) {
      b.rowMap[0] = b.rowMap[row];
      return;
    }
  }
  // No marked record in the window: the first marked one, else the start.
  const uint32_t first = FirstMarkedFrom(b, 1);
  b.rowMap[0] = first ? first : 1;
}

void MarksRefresh(Browser& b) {
  if (b.markedCount == 0) {
    b.markedOnly = 0;
  } else if (b.markedOnly && !IsMarked(b, b.rowMap[0])) {
    // The top record was just unmarked: the window starts at the next
    // record it showed, or at the first marked record when it showed no other.
    b.rowMap[0] = b.lastRow >= 1 ? b.rowMap[1] : FirstMarkedFrom(b, 1);
  }
  DrawMarksLabel(b);
  DrawTitle(b, kTitleMarked);
  DrawGrid(b);
}
