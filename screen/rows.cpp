// Row navigation. Moves inside the window touch no record: only the cursor
// row's attributes and the title numbers change. The marked-only view walks
// mark bits to find the records of its window.
#include "screen/rows.h"

#include <cstring>

#include "engine/number_text.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/index_order.h"
#include "screen/marks.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

int GridRows(const Browser& b) { return b.bottomRow - 2; }
int LastGridRow(const Browser& b) { return b.bottomRow - 3; }
bool WindowFull(const Browser& b) { return b.lastRow == LastGridRow(b); }
uint32_t& TopRecord(Browser& b) { return b.rowMap[0]; }

}  // namespace

int RowOfRecord(const Browser& b, uint32_t record) {
  for (int row = 0; row <= b.lastRow; ++row)
    if (b.rowMap[row] == record) return row;
  return -1;
}

RedrawLevel MoveUp(Browser& b, uint16_t rows) {
  if (OrderActive(b)) return OrderMoveUp(b, rows);
  if (b.cursorRow == 0 && TopRecord(b) < 2) return kRedrawNothing;
  UnhighlightCursor(b);
  if (b.cursorRow >= rows) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow - rows);
    return kRedrawCursorRow;
  }
  b.cursorRow = 0;
  if (TopRecord(b) < 2) return kRedrawCursorRow;
  if (!b.markedOnly) {
    TopRecord(b) = TopRecord(b) < static_cast<uint32_t>(rows) + 1 ? 1 : TopRecord(b) - rows;
    return kRedrawWindow;
  }
  uint32_t found = 0;
  for (uint32_t r = TopRecord(b) - 1; r >= 1 && found < rows; --r) {
    if (IsMarked(b, r)) {
      TopRecord(b) = r;
      ++found;
    }
  }
  return kRedrawWindow;
}

RedrawLevel MoveDown(Browser& b, uint16_t rows) {
  if (OrderActive(b)) return OrderMoveDown(b, rows);
  const uint32_t n = RecordCount(b);
  if (b.cursorRow == b.lastRow && (CursorRecord(b) >= n || !WindowFull(b))) return kRedrawNothing;
  UnhighlightCursor(b);
  if (b.cursorRow + rows <= b.lastRow) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow + rows);
    return kRedrawCursorRow;
  }
  b.cursorRow = b.lastRow;
  if (!WindowFull(b)) return kRedrawCursorRow;
  if (!b.markedOnly) {
    const int64_t limit = static_cast<int64_t>(n) - b.bottomRow + 3;
    const int64_t top = static_cast<int64_t>(TopRecord(b)) + rows;
    TopRecord(b) = static_cast<uint32_t>(top < limit ? top : limit);
    return kRedrawWindow;
  }
  uint32_t count = 0;
  for (uint64_t r = uint64_t{b.rowMap[b.lastRow]} + 1; r <= n && count < rows; ++r)
    if (IsMarked(b, static_cast<uint32_t>(r))) ++count;
  if (count == 0) return kRedrawCursorRow;
  const uint32_t shift = count < static_cast<uint32_t>(LastGridRow(b)) ? count : LastGridRow(b);
  TopRecord(b) = b.rowMap[shift];
  return kRedrawWindow;
}

RedrawLevel GoFirstRecord(Browser& b) {
  if (OrderActive(b)) return OrderFirst(b);
  if (b.cursorRow == 0 && TopRecord(b) < 2) return kRedrawNothing;
  UnhighlightCursor(b);
  b.cursorRow = 0;
  if (TopRecord(b) < 2) return kRedrawCursorRow;
  if (b.markedOnly) {
    for (uint64_t r = 1; r <= RecordCount(b); ++r)
      if (IsMarked(b, static_cast<uint32_t>(r))) {
        TopRecord(b) = static_cast<uint32_t>(r);
        break;
      }
  } else {
    TopRecord(b) = 1;
  }
  return kRedrawWindow;
}

RedrawLevel GoLastRecord(Browser& b) {
  if (OrderActive(b)) return OrderLast(b);
  const uint32_t n = RecordCount(b);
  if (b.cursorRow == b.lastRow && b.rowMap[b.lastRow] == n) return kRedrawNothing;
  UnhighlightCursor(b);
  b.cursorRow = b.lastRow;
  if (!WindowFull(b)) return kRedrawCursorRow;
  if (!b.markedOnly) {
    TopRecord(b) = n - b.bottomRow + 3;
    b.cursorRow = static_cast<int16_t>(LastGridRow(b));
    return kRedrawWindow;
  }
  int found = 0;
  for (uint32_t r = n; r >= 1; --r) {
    if (IsMarked(b, r) && ++found == GridRows(b)) {
      TopRecord(b) = r;
      break;
    }
  }
  return kRedrawWindow;
}

void FillRecordWindow(Browser& b) {
  if (OrderActive(b)) return OrderFillWindow(b);
  const uint32_t n = RecordCount(b);
  const uint32_t rows = static_cast<uint32_t>(GridRows(b) > 0 ? GridRows(b) : 0);
  const uint32_t top = TopRecord(b);
  if (top < 2 || top > n) return;
  uint32_t newTop = top;
  if (!b.markedOnly) {
    if (n - top + 1 < rows) newTop = n < rows ? 1 : n - rows + 1;
  } else {
    uint32_t shown = 0;
    for (uint64_t r = top; r <= n && shown < rows; ++r)
      if (IsMarked(b, static_cast<uint32_t>(r))) ++shown;
    for (uint32_t r = top - 1; r >= 1 && shown < rows; --r)
      if (IsMarked(b, r)) {
        newTop = r;
        ++shown;
      }
  }
  if (newTop == top) return;
  // The rows pulled in above the old top: records in the normal view, marked
  // records in the marked-only view.
  uint32_t pulled = 0;
  for (uint32_t r = newTop; r < top; ++r)
    if (!b.markedOnly || IsMarked(b, r)) ++pulled;
  TopRecord(b) = newTop;
  b.cursorRow = static_cast<int16_t>(b.cursorRow + pulled);
}

CommandResult GoToRecord(Browser& b) {
  const int r = b.recNumWidth;
  const char* prompt = Msg(MGoToPrompt);
  const int l = static_cast<int>(std::strlen(prompt));
  // "X" then one '9' per digit cell: a sign or a digit first, digits after.
  char mask[kMaskSize] = "X";
  for (int i = 1; i <= r && i + 1 < kMaskSize; ++i) mask[i] = '9';
  FarDialogItem items[3] = {};
  PlaceBox(items[0], 2, 1, r + l + 6, 3, "");
  PlaceText(items[1], 4, 2, prompt);
  PlaceFixedEdit(items[2], l + 5, 2, l + 4 + r, "", mask);
  items[2].Focus = 1;
  items[2].DefaultButton = 1;
  if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, r + l + 9, 5, "Contents", items, 3) != 2) return kCommandNothing;

  const char* text = items[2].Data;
  const int64_t n = RecordCount(b);
  int64_t target;
  if (text[0] == '+' || text[0] == '-') {
    const int64_t step = ParseScaledNumber(text + 1, 0, 0);
    target = text[0] == '+' ? static_cast<int64_t>(CursorRecord(b)) + step
                            : static_cast<int64_t>(CursorRecord(b)) - step;
    if (target < 1) target = 1;
    if (target > n) target = n;
  } else if (text[0] >= '0' && text[0] <= '9') {
    target = ParseScaledNumber(text, 0, 0);
    if (target < 1 || target > n) return kCommandNothing;
  } else {
    return kCommandNothing;
  }

  UnhighlightCursor(b);
  const int row = RowOfRecord(b, static_cast<uint32_t>(target));
  if (row >= 0) {
    b.cursorRow = static_cast<int16_t>(row);
    HighlightCursor(b);
    return kCommandChanged;
  }
  TopRecord(b) = static_cast<uint32_t>(target);
  b.cursorRow = 0;
  if (b.markedOnly && !IsMarked(b, TopRecord(b))) {
    b.markedOnly = 0;
    DrawMarksLabel(b);
  }
  FillRecordWindow(b);
  DrawGrid(b);
  return kCommandChanged;
}
