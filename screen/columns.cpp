// The column lists and the window over them. The nodes of the column array
// never move; they are relinked between the shown and the hidden list, and
// every column is in exactly one of them.
#include "screen/columns.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/grid.h"
#include "screen/title.h"
#include "shell/host_calls.h"

namespace {

int DisplayWidth(Browser& b, const ColumnDesc& column) {
  SelectField(b, column);
  return FieldDisplayWidth(b.table);
}

bool IsRightAlignedNumber(uint8_t type) {
  return type == 'N' || type == 'F' || type == 'I' || type == 'B' || type == 'Y';
}

void Unlink(ColumnDesc& c) {
  if (c.prev) c.prev->next = c.next;
  if (c.next) c.next->prev = c.prev;
  c.prev = c.next = nullptr;
}

void InsertBefore(ColumnDesc& c, ColumnDesc& anchor) {
  c.prev = anchor.prev;
  c.next = &anchor;
  if (anchor.prev) anchor.prev->next = &c;
  anchor.prev = &c;
}

void InsertAfter(ColumnDesc& c, ColumnDesc& anchor) {
  c.next = anchor.next;
  c.prev = &anchor;
  if (anchor.next) anchor.next->prev = &c;
  anchor.next = &c;
}

void TakeFromHidden(Browser& b, ColumnDesc& c) {
  if (b.hiddenTail == &c) b.hiddenTail = c.prev;
  Unlink(c);
  --b.hiddenCount;
}

// Puts a hidden column back before the current column; with restoreInWindow
// a column restored before the first visible one takes its place in the
// window (it becomes the first visible and current column).
void Restore(Browser& b, ColumnDesc& c, bool restoreInWindow) {
  TakeFromHidden(b, c);
  DrawTitle(b, kTitleHidden);
  const bool atWindowStart = b.currentColumn == b.firstVisible;
  InsertBefore(c, *b.currentColumn);
  if (restoreInWindow && atWindowStart) {
    b.firstVisible = b.currentColumn = &c;
    b.currentPos = 0;
  }
}

// Drops columns from the left of the window while lastVisible sticks out
// past the right edge and the window keeps at least lastVisible.
void DropLeftWhileOverflowing(Browser& b, const ColumnDesc* keep) {
  while (b.rightOverflow > 0 && b.firstVisible != keep) {
    b.rightOverflow = static_cast<int16_t>(b.rightOverflow - b.firstVisible->width);
    --b.currentPos;
    b.firstVisible = b.firstVisible->next;
  }
}

// Host menu of the hidden columns' titles, newest first; the chosen column
// or null.
ColumnDesc* ChooseHidden(Browser& b) {
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * b.hiddenCount));
  if (!items) return nullptr;
  int count = 0;
  for (ColumnDesc* c = b.hiddenTail; c && count < b.hiddenCount; c = c->prev, ++count) {
    std::memcpy(items[count].Text, c->title, sizeof c->title);
    if (b.flags & TableCodePage) ToDisplay(b, items[count].Text, nullptr);
  }
  items[0].Selected = 1;
  const int chosen = hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, b.bottomRow - 6, FMENU_WRAPMODE,
                                 Msg(MHiddenColumns), nullptr, "Functions", nullptr, nullptr, items, count);
  RunFree(items);
  if (chosen < 0 || chosen >= count) return nullptr;
  ColumnDesc* c = b.hiddenTail;
  for (int i = 0; i < chosen; ++i) c = c->prev;
  return c;
}

}  // namespace

ColumnDesc* ShownHead(const Browser& b) {
  ColumnDesc* c = b.firstVisible;
  while (c && c->prev) c = c->prev;
  return c;
}

void SelectField(Browser& b, const ColumnDesc& column) {
  b.table.currentField = column.fieldIndex >= 0 ? FieldAt(b.table, static_cast<uint32_t>(column.fieldIndex)) : nullptr;
}

int FirstColumnWidth(const Browser& b) { return (b.flags & ShowRecNum) ? b.recNumWidth + 2 : 2; }

ColumnDesc* FindColumn(const Browser& b, int fieldIndex) {
  for (ColumnDesc* c = ShownHead(b); c; c = c->next)
    if (c->fieldIndex == fieldIndex) return c;
  for (ColumnDesc* c = b.hiddenTail; c; c = c->prev)
    if (c->fieldIndex == fieldIndex) return c;
  return nullptr;
}

bool BuildColumns(Browser& b) {
  if (!b.columns && b.table.fieldCount != 0) {
    b.columns = static_cast<ColumnDesc*>(RunAlloc(sizeof(ColumnDesc) * b.table.fieldCount));
    if (!b.columns) return false;
  }
  ResetColumns(b);
  return true;
}

void ResetColumns(Browser& b) {
  const int n = b.table.fieldCount;
  const FieldDesc* field = b.table.firstField;
  for (int i = 0; i < n && field; ++i, field = field->next) {
    ColumnDesc& c = b.columns[i];
    c.fieldIndex = static_cast<int16_t>(i);
    const size_t nameLength = strnlen(field->name, sizeof field->name);
    const size_t titleLength = nameLength < kColumnTitleMax ? nameLength : kColumnTitleMax;
    std::memset(c.title, 0, sizeof c.title);
    std::memcpy(c.title, field->name, titleLength);
    int width = DisplayWidth(b, c) + 1;
    if (static_cast<int>(titleLength) + 2 > width) width = static_cast<int>(titleLength) + 2;
    if (width > b.screenWidth - 3) width = b.screenWidth - 3;
    if (width < 2) width = 2;
    c.width = static_cast<int16_t>(width);
    c.prev = i > 0 ? &b.columns[i - 1] : nullptr;
    c.next = i + 1 < n ? &b.columns[i + 1] : nullptr;
  }
  b.hiddenTail = nullptr;
  b.hiddenCount = 0;
  b.firstVisible = b.currentColumn = n > 0 ? &b.columns[0] : nullptr;
  b.lastVisible = nullptr;
  b.currentPos = 0;
  b.cursorRow = 0;
}

int FirstColumn(Browser& b) {
  ColumnDesc* head = ShownHead(b);
  if (!head) return 0;
  if (b.currentPos == 0) {
    if (b.firstVisible == head) return 0;
    b.firstVisible = head;
    return 2;
  }
  UnhighlightCursor(b);
  b.currentColumn = b.firstVisible;
  b.currentPos = 0;
  b.currentX = static_cast<uint16_t>(FirstColumnWidth(b));
  if (b.firstVisible == head) return 1;
  b.firstVisible = head;
  return 2;
}

int PrevColumn(Browser& b) {
  if (!b.currentColumn) return 0;
  if (b.currentPos == 0) {
    if (!b.firstVisible->prev) return 0;
    b.firstVisible = b.firstVisible->prev;
    return 2;
  }
  UnhighlightCursor(b);
  --b.currentPos;
  b.currentColumn = b.currentColumn->prev;
  b.currentX = static_cast<uint16_t>(b.currentX - b.currentColumn->width);
  return 1;
}

int NextColumn(Browser& b) {
  ColumnDesc* current = b.currentColumn;
  if (!current || !current->next) return 0;
  ColumnDesc* next = current->next;
  UnhighlightCursor(b);
  if (current == b.lastVisible) {
    if (FirstColumnWidth(b) + current->width + next->width > b.screenWidth) {
      b.firstVisible = next;
      b.currentPos = 0;
    } else {
      b.firstVisible = current;
      b.currentPos = 1;
    }
    return 2;
  }
  ++b.currentPos;
  if (next == b.lastVisible && b.rightOverflow > 0) {
    DropLeftWhileOverflowing(b, next);
    return 2;
  }
  b.currentX = static_cast<uint16_t>(b.currentX + current->width);
  b.currentColumn = next;
  return 1;
}

int LastColumn(Browser& b) {
  if (!b.currentColumn || !b.currentColumn->next) return 0;
  UnhighlightCursor(b);
  b.currentPos = 0;
  if (b.lastVisible && !b.lastVisible->next) {
    int x = FirstColumnWidth(b);
    for (ColumnDesc* c = b.firstVisible; c; c = c->next) {
      b.currentColumn = c;
      b.currentX = static_cast<uint16_t>(x);
      if (c == b.lastVisible) break;
      x += c->width;
      ++b.currentPos;
    }
    if (b.rightOverflow == 0) return 1;
    DropLeftWhileOverflowing(b, b.lastVisible);
    return 2;
  }
  ColumnDesc* last = b.currentColumn;
  while (last->next) last = last->next;
  b.firstVisible = last;
  int x = FirstColumnWidth(b) + last->width;
  while (b.firstVisible->prev && x + b.firstVisible->prev->width < b.screenWidth) {
    x += b.firstVisible->prev->width;
    ++b.currentPos;
    b.firstVisible = b.firstVisible->prev;
  }
  return 2;
}

int MoveColumn(Browser& b, char direction) {
  ColumnDesc* current = b.currentColumn;
  if (!current || !b.firstVisible->next) return 1;
  if ((direction == 'L' && b.currentPos == 0) || (direction == 'R' && current == b.lastVisible)) return 1;
  if (direction == 'L') {
    ColumnDesc* before = current->prev;
    if (!before) return 1;
    const bool wasLast = current == b.lastVisible;
    Unlink(*current);
    InsertBefore(*current, *before);
    if (b.currentPos == 1) b.firstVisible = current;
    if (wasLast) b.lastVisible = before;
    --b.currentPos;
  } else {
    ColumnDesc* after = current->next;
    if (!after) return 1;
    const bool afterWasLast = after == b.lastVisible;
    Unlink(*current);
    InsertAfter(*current, *after);
    if (b.currentPos == 0) b.firstVisible = after;
    if (afterWasLast) b.lastVisible = current;
    ++b.currentPos;
  }
  return 0;
}

int NarrowColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || c->width < 3) return 1;
  --c->width;
  const int display = DisplayWidth(b, *c);
  // A right-aligned number keeps its last digits in view.
  if (c->width <= display && b.table.currentField && IsRightAlignedNumber(b.table.currentField->type))
    ++c->textOffset;
  return 0;
}

int WidenColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || c->width + 5 > b.screenWidth || b.currentX + c->width + 3 > b.screenWidth) return 1;
  ++c->width;
  if (c->textOffset > 0) --c->textOffset;
  return 0;
}

int ScrollInColumn(Browser& b, int step) {
  ColumnDesc* c = b.currentColumn;
  if (!c) return 1;
  const int display = DisplayWidth(b, *c);
  if (c->width > display) return 1;
  if (step == 0) {
    if (c->textOffset == 0) return 1;
    c->textOffset = 0;
    return 0;
  }
  if (step < 0) {
    if (c->textOffset == 0) return 1;
    --c->textOffset;
    return 0;
  }
  if (display - c->textOffset <= c->width - 1) return 1;
  if (step == c->width) c->textOffset = static_cast<int16_t>(display - c->width + 1);
  else ++c->textOffset;
  return 0;
}

int HideColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || !b.firstVisible->next) return 1;
  const bool wasLast = c->next == nullptr;
  if (c == b.firstVisible || !c->prev) b.firstVisible = c->next;
  Unlink(*c);
  if (wasLast) --b.currentPos;
  c->prev = b.hiddenTail;
  if (b.hiddenTail) b.hiddenTail->next = c;
  b.hiddenTail = c;
  ++b.hiddenCount;
  DrawTitle(b, kTitleHidden);
  return 0;
}

int ShowHiddenColumn(Browser& b) {
  if (b.hiddenCount == 0 || !b.hiddenTail || !b.currentColumn) return 1;
  if (b.hiddenCount == 1) {
    Restore(b, *b.hiddenTail, false);
    return 0;
  }
  ColumnDesc* chosen = ChooseHidden(b);
  if (!chosen) return 1;
  Restore(b, *chosen, true);
  return 0;
}

bool PlaceFieldColumn(Browser& b, int fieldIndex, bool* windowMoved) {
  const int w = b.screenWidth;
  int x = FirstColumnWidth(b);
  ColumnDesc* left = ShownHead(b);
  int position = 0;
  for (ColumnDesc* c = left; c; c = c->next, ++position) {
    x += c->width;
    while (x > w && left != c) {
      x -= left->width;
      --position;
      left = left->next;
    }
    if (c->fieldIndex != fieldIndex) continue;
    *windowMoved = left != b.firstVisible;
    b.firstVisible = left;
    b.currentPos = static_cast<int16_t>(position);
    b.currentColumn = c;
    b.currentX = static_cast<uint16_t>(x - c->width);
    return true;
  }
  return false;
}

int GoToField(Browser& b, int fieldIndex) {
  if (!b.currentColumn || b.currentColumn->fieldIndex == fieldIndex) return 1;
  UnhighlightCursor(b);
  bool windowMoved = false;
  if (PlaceFieldColumn(b, fieldIndex, &windowMoved)) {
    if (windowMoved) DrawGrid(b);
    else HighlightCursor(b);
    return 0;
  }
  ColumnDesc* hidden = FindColumn(b, fieldIndex);
  if (!hidden) {
    HighlightCursor(b);
    return 1;
  }
  Restore(b, *hidden, b.hiddenCount > 1);
  DrawGrid(b);
  return 0;
}

int EditColumnTitle(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c) return 1;
  FarDialogItem items[5] = {};
  items[0].Type = DI_DOUBLEBOX;
  items[0].X1 = 3, items[0].Y1 = 1, items[0].X2 = 31, items[0].Y2 = 5;
  std::snprintf(items[0].Data, sizeof items[0].Data, "%s", Msg(MColumnTitle));
  items[1].Type = DI_FIXEDIT;
  items[1].X1 = 5, items[1].Y1 = 2, items[1].X2 = 29, items[1].Y2 = 2;
  items[1].Focus = 1;
  std::memcpy(items[1].Data, c->title, sizeof c->title);
  if (b.flags & TableCodePage) ToDisplay(b, items[1].Data, nullptr);
  items[2].Type = DI_TEXT;
  items[2].Y1 = items[2].Y2 = 3;
  items[2].Flags = DIF_SEPARATOR;
  for (int i = 3; i <= 4; ++i) {
    items[i].Type = DI_BUTTON;
    items[i].Y1 = items[i].Y2 = 4;
    items[i].Flags = DIF_CENTERGROUP;
    std::snprintf(items[i].Data, sizeof items[i].Data, "%s", Msg(i == 3 ? MOk : MCancel));
  }
  items[3].DefaultButton = 1;
  if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 35, 7, "Functions", items, 5) != 3) return 1;
  items[1].Data[kColumnTitleMax] = 0;
  if (b.flags & TableCodePage) FromDisplay(b, items[1].Data, nullptr);
  std::memset(c->title, 0, sizeof c->title);
  std::memcpy(c->title, items[1].Data, std::strlen(items[1].Data));
  return 0;
}

uint8_t CurrentFieldType(Browser& b) {
  if (!b.currentColumn) return 0;
  SelectField(b, *b.currentColumn);
  return b.table.currentField ? b.table.currentField->type : 0;
}
