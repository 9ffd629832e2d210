// Row navigation. Moves inside the window touch no record: only the cursor
// row's attributes and the title numbers change. The marked-only view walks
// mark bits to find the records of its window.
#include "screen/rows.h"

#include <cstdio>
#include <cstring>

#include "commands/condition.h"
#include "commands/search.h"
#include "commands/messages.h"
#include "engine/number_text.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/marks.h"
#include "shell/host_calls.h"

namespace {

int GridRows(const Browser& b) { return b.bottomRow - 2; }
int LastGridRow(const Browser& b) { return b.bottomRow - 3; }
bool WindowFull(const Browser& b) { return b.lastRow == LastGridRow(b); }
uint32_t& TopRecord(Browser& b) { return b.rowMap[0]; }

// The grid row showing a record, or -1.
int RowOf(const Browser& b, uint32_t record) {
  for (int row = 0; row <= b.lastRow; ++row)
    if (b.rowMap[row] == record) return row;
  return -1;
}

}  // namespace

int MoveUp(Browser& b, uint16_t rows) {
  if (b.cursorRow == 0 && TopRecord(b) < 2) return 0;
  UnhighlightCursor(b);
  if (b.cursorRow >= rows) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow - rows);
    return 1;
  }
  b.cursorRow = 0;
  if (TopRecord(b) < 2) return 1;
  if (!b.markedOnly) {
    TopRecord(b) = TopRecord(b) < static_cast<uint32_t>(rows) + 1 ? 1 : TopRecord(b) - rows;
    return 2;
  }
  uint32_t found = 0;
  for (uint32_t r = TopRecord(b) - 1; r >= 1 && found < rows; --r) {
    if (IsMarked(b, r)) {
      TopRecord(b) = r;
      ++found;
    }
  }
  return 2;
}

int MoveDown(Browser& b, uint16_t rows) {
  const uint32_t n = RecordCount(b);
  if (b.cursorRow == b.lastRow && (CursorRecord(b) >= n || !WindowFull(b))) return 0;
  UnhighlightCursor(b);
  if (b.cursorRow + rows <= b.lastRow) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow + rows);
    return 1;
  }
  b.cursorRow = b.lastRow;
  if (!WindowFull(b)) return 1;
  if (!b.markedOnly) {
    const int64_t limit = static_cast<int64_t>(n) - b.bottomRow + 3;
    const int64_t top = static_cast<int64_t>(TopRecord(b)) + rows;
    TopRecord(b) = static_cast<uint32_t>(top < limit ? top : limit);
    return 2;
  }
  uint32_t count = 0;
  for (uint32_t r = b.rowMap[b.lastRow] + 1; r <= n && count < rows; ++r)
    if (IsMarked(b, r)) ++count;
  if (count == 0) return 1;
  const uint32_t shift = count < static_cast<uint32_t>(LastGridRow(b)) ? count : LastGridRow(b);
  TopRecord(b) = b.rowMap[shift];
  return 2;
}

int GoFirstRecord(Browser& b) {
  if (b.cursorRow == 0 && TopRecord(b) < 2) return 0;
  UnhighlightCursor(b);
  b.cursorRow = 0;
  if (TopRecord(b) < 2) return 1;
  if (b.markedOnly) {
    for (uint32_t r = 1; r <= RecordCount(b); ++r)
      if (IsMarked(b, r)) {
        TopRecord(b) = r;
        break;
      }
  } else {
    TopRecord(b) = 1;
  }
  return 2;
}

int GoLastRecord(Browser& b) {
  const uint32_t n = RecordCount(b);
  if (b.cursorRow == b.lastRow && b.rowMap[b.lastRow] == n) return 0;
  UnhighlightCursor(b);
  b.cursorRow = b.lastRow;
  if (!WindowFull(b)) return 1;
  if (!b.markedOnly) {
    TopRecord(b) = n - b.bottomRow + 3;
    b.cursorRow = static_cast<int16_t>(LastGridRow(b));
    return 2;
  }
  int found = 0;
  for (uint32_t r = n; r >= 1; --r) {
    if (IsMarked(b, r) && ++found == GridRows(b)) {
      TopRecord(b) = r;
      break;
    }
  }
  return 2;
}

int GoToRecord(Browser& b) {
  const int r = b.recNumWidth;
  const char* prompt = Msg(MGoToPrompt);
  const int l = static_cast<int>(std::strlen(prompt));
  char mask[24] = "X";
  for (int i = 1; i <= r && i < 22; ++i) mask[i] = '9';
  FarDialogItem items[3] = {};
  items[0].Type = DI_DOUBLEBOX;
  items[0].X1 = 2, items[0].Y1 = 1, items[0].X2 = r + l + 6, items[0].Y2 = 3;
  items[1].Type = DI_TEXT;
  items[1].X1 = 4, items[1].Y1 = items[1].Y2 = 2;
  std::snprintf(items[1].Data, sizeof items[1].Data, "%s", prompt);
  items[2].Type = DI_FIXEDIT;
  items[2].X1 = l + 5, items[2].X2 = l + 4 + r, items[2].Y1 = items[2].Y2 = 2;
  items[2].Focus = 1;
  items[2].DefaultButton = 1;
  items[2].Flags = DIF_MASKEDIT;
  items[2].Mask = mask;
  if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, r + l + 9, 5, "Contents", items, 3) != 2) return 1;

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
    if (target < 1 || target > n) return 1;
  } else {
    return 1;
  }

  UnhighlightCursor(b);
  const int row = RowOf(b, static_cast<uint32_t>(target));
  if (row >= 0) {
    b.cursorRow = static_cast<int16_t>(row);
    HighlightCursor(b);
    return 0;
  }
  TopRecord(b) = static_cast<uint32_t>(target);
  b.cursorRow = 0;
  if (b.markedOnly && !IsMarked(b, TopRecord(b))) {
    b.markedOnly = 0;
    DrawMarksLabel(b);
  }
  DrawGrid(b);
  return 0;
}

int ShowMatch(Browser& b, uint16_t mode) {
  int field = -1;
  const bool conditions = (b.flags & ConditionSearch) != 0;
  const uint32_t found = conditions ? NextConditionMatch(b) : NextTextMatch(b, mode, &field);
  if (found == 0) {
    if (!(b.flags & ReplaceRunning)) SearchReport(b, 0);
    return 1;
  }
  UnhighlightCursor(b);
  bool windowChanged = false;
  const int row = RowOf(b, found);
  if (row >= 0) {
    b.cursorRow = static_cast<int16_t>(row);
  } else {
    TopRecord(b) = found;
    b.cursorRow = 0;
    windowChanged = true;
  }
  bool columnMoved = false;
  if (!conditions && (b.flags & SearchAllColumns) && field >= 0 && PlaceFieldColumn(b, field, &columnMoved) &&
      columnMoved)
    windowChanged = true;
  if (!windowChanged) {
    HighlightCursor(b);
    return 0;
  }
  DrawGrid(b);
  ReadRecord(b.table, found);
  b.table.currentField = field >= 0 ? FieldAt(b.table, static_cast<uint32_t>(field)) : b.table.currentField;
  return 0;
}
