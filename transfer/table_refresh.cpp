// The browse state after records were added or removed. Marks are per
// record number, so a set that no longer covers the records (or a rebuilt
// table whose numbers moved) cannot be kept.
#include "transfer/table_refresh.h"

#include "screen/grid.h"
#include "screen/mark_set.h"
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
