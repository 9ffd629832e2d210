// The browse state after records were added or removed. Marks are per
// record number, so a set that no longer covers the records (or a rebuilt
// table whose numbers moved) cannot be kept.
#include "transfer/table_refresh.h"

#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/title.h"

namespace {

// One spare word past the last record: mark-all and invert touch the words
// up to (N + 16) / 16 - 1.
constexpr uint32_t kSpareBits = 16;

}  // namespace

void DropMarks(Browser& b) {
  RunFree(b.marks);
  b.marks = nullptr;
  b.markedCount = 0;
  b.markCapacity = 0;
  b.markedOnly = 0;
  DrawMarksLabel(b);
}

bool FitMarksToRecords(Browser& b) {
  if (!b.marks || static_cast<uint64_t>(RecordCount(b)) + kSpareBits <= b.markCapacity) return false;
  DropMarks(b);
  EnsureMarkSet(b);
  return true;
}

void ShowWindowFrom(Browser& b, uint32_t top) {
  b.cursorRow = 0;
  b.rowMap[0] = top < 1 ? 1 : top;
  DrawGrid(b);
  DrawTitle(b, kTitleAll);
}
