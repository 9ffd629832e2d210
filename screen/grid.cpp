// Header, grid rows, cursor highlight and key bar.
#include "screen/grid.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr uint8_t kLeftArrow = 0x1B;
constexpr uint8_t kRightArrow = 0x1A;

void DrawHeader(Browser& b) {
  const int w = b.screenWidth;
  const int x0 = FirstColumnWidth(b);
  char first[24];
  if (b.flags & ShowRecNum) {
    const int stars = b.recNumWidth + 1 < 22 ? b.recNumWidth + 1 : 22;
    std::memset(first, '*', stars);
    first[stars] = 0;
  } else {
    std::strcpy(first, "*");
  }
  PutColumnText(b, first, 0, 1, x0);

  int x = x0;
  int position = 0;
  bool currentFound = false;
  char title[sizeof(ColumnDesc::title)];
  for (ColumnDesc* c = b.firstVisible; c && x < w; c = c->next, ++position) {
    std::memcpy(title, c->title, sizeof title);
    title[kColumnTitleMax] = 0;
    if (b.flags & TableCodePage) ToDisplay(b, title);
    PutColumnText(b, title, x + 1, 1, c->width - 1);
    if (c->textOffset != 0 && x >= 0) CellAt(b, x, 1).Char = kLeftArrow;
    SelectField(b, *c);
    const int display = FieldDisplayWidth(b.table);
    const int arrowX = x + c->width - 2;
    if (c->width - 1 < display - c->textOffset && arrowX >= 0 && arrowX < w) CellAt(b, arrowX, 1).Char = kRightArrow;
    if (position == b.currentPos) {
      b.currentColumn = c;
      b.currentX = static_cast<uint16_t>(x);
      currentFound = true;
    }
    x += c->width;
    b.lastVisible = c;
    b.rightOverflow = static_cast<int16_t>(x > w ? x - w : 0);
  }
  // A screen too narrow for any column beside the first one draws none: the
  // window and the current column stay as they are, for when it grows again.
  if (position == 0) {
    b.lastVisible = b.firstVisible;
    b.rightOverflow = static_cast<int16_t>(b.firstVisible ? x + b.firstVisible->width - w : 0);
    if (b.currentPos == 0) b.currentX = static_cast<uint16_t>(x);
    return;
  }
  // A position beyond the drawn columns (the list got shorter) falls back to
  // the last one drawn.
  if (!currentFound && b.lastVisible && b.firstVisible) {
    int lastX = x - b.lastVisible->width;
    b.currentColumn = b.lastVisible;
    b.currentX = static_cast<uint16_t>(lastX);
    b.currentPos = static_cast<int16_t>(position - 1);
  }
}

void DrawRow(Browser& b, int row, uint32_t record) {
  const int y = row + 2;
  uint8_t* buffer = b.table.recordBuffer;
  if (buffer[0] != '*') buffer[0] = ' ';
  char text[kFieldTextSize];
  if (b.flags & ShowRecNum) {
    std::snprintf(text, sizeof text, "%*u%c", b.recNumWidth, record, buffer[0]);
    PutColumnText(b, text, 0, y, b.recNumWidth + 2);
  } else {
    text[0] = static_cast<char>(buffer[0]);
    text[1] = 0;
    PutColumnText(b, text, 0, y, 2);
  }
  int x = FirstColumnWidth(b);
  for (ColumnDesc* c = b.firstVisible; c && x < b.screenWidth; c = c->next) {
    SelectField(b, *c);
    uint32_t length = FieldText(b.table, text, true);
    if ((b.flags & TableCodePage) && IsTextField(b.table)) length = static_cast<uint32_t>(ToDisplay(b, text, length));
    const std::string_view shown =
        c->textOffset >= 0 && static_cast<uint32_t>(c->textOffset) < length
            ? std::string_view(text + c->textOffset, length - c->textOffset)
            : std::string_view();
    PutColumnText(b, shown, x, y, c->width);
    x += c->width;
  }
}

// The record after the one just drawn into the buffer: the next marked one,
// or simply the next one. ReadRecord reads it where it lies, so the rows
// never depend on where the last read or write left the table file. 0 at the
// end or when the record cannot be read (the buffer then names no record).
uint32_t AdvanceRecord(Browser& b, uint32_t record) {
  const uint32_t n = RecordCount(b);
  uint32_t next = record + 1;
  if (b.markedOnly)
    while (next <= n && !IsMarked(b, next)) ++next;
  if (next > n || ReadRecord(b.table, next) != kRecordOk) return 0;
  return next;
}

}  // namespace

void DrawScreen(Browser& b) {
  DrawTitle(b, kTitleAll);
  SetRowAttributes(b, 1, b.screenWidth, 1, ColourOf(b, kColHeader));
  DrawGrid(b);
  DrawKeyBar(b);
}

void DrawGrid(Browser& b) {
  // Another program may have changed the table since the last draw: the
  // rows show what the file holds now, and stop where it ends.
  ForgetReads(b.table);
  const int w = b.screenWidth;
  FillBlanks(b, 0, 1, w, b.bottomRow - 1);
  SetRowAttributes(b, 2, w, b.bottomRow - 2, ColourOf(b, kColGrid));
  DrawHeader(b);

  b.lastRow = 0;
  uint32_t record = b.rowMap[0];
  if (record < 1 || record > RecordCount(b) || ReadRecord(b.table, record) != kRecordOk) record = 0;
  for (int row = 0; record != 0 && row + 2 < b.bottomRow; ++row) {
    DrawRow(b, row, record);
    b.lastRow = static_cast<int16_t>(row);
    b.rowMap[row] = record;
    if (b.markedOnly || IsMarked(b, record)) SetRowAttributes(b, row + 2, w, 1, ColourOf(b, kColMarkedRow));
    // The next record is read only when a row is left for it.
    record = row + 3 < b.bottomRow ? AdvanceRecord(b, record) : 0;
  }
  if (b.cursorRow > b.lastRow) b.cursorRow = b.lastRow;
  HighlightCursor(b);
}

void HighlightCursor(Browser& b) {
  const bool marked = IsMarked(b, CursorRecord(b));
  SetRowAttributes(b, b.cursorRow + 2, b.screenWidth, 1,
                   ColourOf(b, marked ? kColMarkedCursorRow : kColCursorRow));
  if (ColumnDesc* c = b.currentColumn) {
    SelectField(b, *c);
    int length = c->width - 1;
    const int display = FieldDisplayWidth(b.table);
    if (display < length) length = display;
    SetCellAttributes(b, b.currentX, length, b.cursorRow + 2,
                      ColourOf(b, marked ? kColMarkedCursorCell : kColCursorCell));
  }
  DrawTitle(b, kTitleRecord);
  DrawTitle(b, kTitleField);
}

void UnhighlightCursor(Browser& b) {
  const bool marked = IsMarked(b, CursorRecord(b));
  SetRowAttributes(b, b.cursorRow + 2, b.screenWidth, 1, ColourOf(b, marked ? kColMarkedRow : kColGrid));
}

void DrawMarksLabel(Browser& b) {
  const char* label = b.markedCount == 0 ? "" : Msg(b.markedOnly ? MKeyAllView : MKeyMarkedView);
  PutText(b, label, KeyLabelX(5), b.bottomRow, kNoColour, kKeyLabelWidth);
}

void DrawKeyBar(Browser& b) {
  static constexpr int kLabels[] = {MKeyHelp, MKeyInfo, MKeyNext, MKeyEdit, -1,
                                    MKeyTotals, MKeySearch, -2, MKeyExport, MKeyQuit};
  const int w = b.screenWidth;
  const int y = b.bottomRow;
  FillBlanks(b, 0, y, w, 1);
  SetRowAttributes(b, y, w, 1, ColourOf(b, kColKeyBar));
  for (int k = 1; k <= 10; ++k) {
    const int x = kKeySlotWidth * (k - 1);
    if (x >= w) break;
    SetCellAttributes(b, x, 2, y, ColourOf(b, kColKeyNumber));
    PutText(b, k < 10 ? std::string_view(&"0123456789"[k], 1) : "10", k < 10 ? x + 1 : x, y, kNoColour, 0);
    const int label = kLabels[k - 1];
    if (label == -1) DrawMarksLabel(b);
    else if (label == -2) DrawCodeLabel(b);
    else PutText(b, Msg(label), KeyLabelX(k), y, kNoColour, kKeyLabelWidth);
  }
}
