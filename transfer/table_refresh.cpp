// The browse state after records were added or removed. Marks are per
// record number, so a set that no longer covers the records (or a rebuilt
// table whose numbers moved) cannot be kept.
#include "transfer/table_refresh.h"

#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/rows.h"
#include "screen/title.h"

void ClearMarks(Browser& b) {
  DropMarks(b);
  DrawMarksLabel(b);
}

bool FitMarksToRecords(Browser& b) {
  if (!DropOutgrownMarks(b)) return false;
  DrawMarksLabel(b);
  return true;
}

void ShowWindowFrom(Browser& b, uint32_t top) {
  b.cursorRow = 0;
  b.rowMap[0] = top < 1 ? 1 : top;
  DrawGrid(b);
  DrawTitle(b, kTitleAll);
}

void FollowTableFile(Browser& b) {
  if (!RefreshTable(b.table)) return;
  const uint32_t n = RecordCount(b);
  if (b.markedCount != 0)
    for (uint32_t r = LastMarkedFrom(b, b.markCapacity); r > n; r = LastMarkedFrom(b, r - 1)) ToggleMark(b, r);
  if (b.markedCount == 0) b.markedOnly = 0;
  if (b.marks && !FitMarksToRecords(b)) DrawMarksLabel(b);
  if (b.rowMap && b.rowMap[0] > n) {
    const uint32_t last = b.markedOnly ? LastMarkedFrom(b, n) : n;
    b.rowMap[0] = last > 0 ? last : 1;
    b.cursorRow = 0;
    FillRecordWindow(b);
  }
  DrawTitle(b, kTitleAll);
}
