// The column lists and the window over them. The nodes of the column array
// never move; they are relinked between the shown and the hidden list, and
// every column is in exactly one of them.
#include "screen/columns.h"

#include <cstring>

#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/grid.h"
#include "screen/title.h"
#include "screen/typed_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

int DisplayWidth(Browser& b, const ColumnDesc& column) {
  SelectField(b, column);
  return FieldDisplayWidth(b.table);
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

// Puts a hidden column back before the current column, at the current
// column's place in the window: it becomes the current column (the grid
// drawing takes the column at currentPos), and when the current column was
// the first visible one, the restored column becomes the first visible one
// instead of landing left of the window.
void Restore(Browser& b, ColumnDesc& c) {
  TakeFromHidden(b, c);
  DrawTitle(b, kTitleHidden);
  const bool atWindowStart = b.currentColumn == b.firstVisible;
  InsertBefore(c, *b.currentColumn);
  if (atWindowStart) b.firstVisible = &c;
  b.currentColumn = &c;
}

// Moves the window's left edge right until the current column ends on the
// screen (or is the first visible column).
void ScrollCurrentIntoView(Browser& b) {
  int end = FirstColumnWidth(b);
  for (ColumnDesc* c = b.firstVisible; c; c = c->next) {
    end += c->width;
    if (c == b.currentColumn) break;
  }
  while (end > b.screenWidth && b.firstVisible != b.currentColumn) {
    end -= b.firstVisible->width;
    --b.currentPos;
    b.firstVisible = b.firstVisible->next;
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
    if (b.flags & TableCodePage) ToDisplay(b, items[count].Text);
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
  // A column never gets wider than the room right of the first column, which
  // the record numbers widen; the title frame may not have been drawn yet.
  b.recNumWidth = static_cast<uint16_t>(RecordNumberWidth(RecordCount(b)));
  const int room = b.screenWidth - FirstColumnWidth(b) - 1;
  for (int i = 0; i < n && field; ++i, field = field->next) {
    ColumnDesc& c = b.columns[i];
    c.fieldIndex = static_cast<int16_t>(i);
    const size_t nameLength = strnlen(field->name, sizeof field->name);
    const size_t titleLength = nameLength < kColumnTitleMax ? nameLength : kColumnTitleMax;
    std::memset(c.title, 0, sizeof c.title);
    std::memcpy(c.title, field->name, titleLength);
    int width = DisplayWidth(b, c) + 1;
    if (static_cast<int>(titleLength) + 2 > width) width = static_cast<int>(titleLength) + 2;
    if (width > room) width = room;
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

RedrawLevel FirstColumn(Browser& b) {
  ColumnDesc* head = ShownHead(b);
  if (!head) return kRedrawNothing;
  if (b.currentPos == 0) {
    if (b.firstVisible == head) return kRedrawNothing;
    b.firstVisible = head;
    return kRedrawWindow;
  }
  UnhighlightCursor(b);
  b.currentColumn = b.firstVisible;
  b.currentPos = 0;
  b.currentX = static_cast<uint16_t>(FirstColumnWidth(b));
  if (b.firstVisible == head) return kRedrawCursorRow;
  b.firstVisible = head;
  return kRedrawWindow;
}

RedrawLevel PrevColumn(Browser& b) {
  if (!b.currentColumn) return kRedrawNothing;
  if (b.currentPos == 0) {
    if (!b.firstVisible->prev) return kRedrawNothing;
    b.firstVisible = b.firstVisible->prev;
    return kRedrawWindow;
  }
  UnhighlightCursor(b);
  --b.currentPos;
  b.currentColumn = b.currentColumn->prev;
  b.currentX = static_cast<uint16_t>(b.currentX - b.currentColumn->width);
  return kRedrawCursorRow;
}

RedrawLevel NextColumn(Browser& b) {
  ColumnDesc* current = b.currentColumn;
  if (!current || !current->next) return kRedrawNothing;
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
    return kRedrawWindow;
  }
  ++b.currentPos;
  if (next == b.lastVisible && b.rightOverflow > 0) {
    DropLeftWhileOverflowing(b, next);
    return kRedrawWindow;
  }
  b.currentX = static_cast<uint16_t>(b.currentX + current->width);
  b.currentColumn = next;
  return kRedrawCursorRow;
}

RedrawLevel LastColumn(Browser& b) {
  if (!b.currentColumn || !b.currentColumn->next) return kRedrawNothing;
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
    if (b.rightOverflow == 0) return kRedrawCursorRow;
    DropLeftWhileOverflowing(b, b.lastVisible);
    return kRedrawWindow;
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
  return kRedrawWindow;
}

void FillColumnWindow(Browser& b) {
  if (!b.firstVisible) return;
  int end = FirstColumnWidth(b);
  for (const ColumnDesc* c = b.firstVisible; c; c = c->next) end += c->width;
  while (b.firstVisible->prev && end + b.firstVisible->prev->width <= b.screenWidth) {
    b.firstVisible = b.firstVisible->prev;
    end += b.firstVisible->width;
    ++b.currentPos;
  }
}

CommandResult MoveColumn(Browser& b, char direction) {
  ColumnDesc* current = b.currentColumn;
  if (!current) return kCommandNothing;
  // Past the window's edges the window follows the column, as Left and Right
  // scroll it: at the left edge the column stays the first visible one, at
  // the right edge the window moves on until the column ends on the screen.
  if (direction == 'L') {
    ColumnDesc* before = current->prev;
    if (!before) return kCommandNothing;
    const bool wasLast = current == b.lastVisible;
    Unlink(*current);
    InsertBefore(*current, *before);
    if (b.currentPos <= 1) b.firstVisible = current;
    if (wasLast) b.lastVisible = before;
    if (b.currentPos > 0) --b.currentPos;
  } else {
    ColumnDesc* after = current->next;
    if (!after) return kCommandNothing;
    const bool afterWasLast = after == b.lastVisible;
    Unlink(*current);
    InsertAfter(*current, *after);
    if (b.currentPos == 0) b.firstVisible = after;
    if (afterWasLast) b.lastVisible = current;
    ++b.currentPos;
    ScrollCurrentIntoView(b);
  }
  return kCommandChanged;
}

CommandResult NarrowColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || c->width < 3) return kCommandNothing;
  --c->width;
  const int display = DisplayWidth(b, *c);
  // A right-aligned number keeps its last digits in view.
  if (c->width <= display && b.table.currentField && IsNumberForm(b.table.currentField->form))
    ++c->textOffset;
  return kCommandChanged;
}

CommandResult WidenColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || c->width + 5 > b.screenWidth || b.currentX + c->width + 3 > b.screenWidth) return kCommandNothing;
  ++c->width;
  if (c->textOffset > 0) --c->textOffset;
  return kCommandChanged;
}

CommandResult ScrollInColumn(Browser& b, int step) {
  ColumnDesc* c = b.currentColumn;
  if (!c) return kCommandNothing;
  const int display = DisplayWidth(b, *c);
  if (c->width > display) return kCommandNothing;
  if (step == 0) {
    if (c->textOffset == 0) return kCommandNothing;
    c->textOffset = 0;
    return kCommandChanged;
  }
  if (step < 0) {
    if (c->textOffset == 0) return kCommandNothing;
    --c->textOffset;
    return kCommandChanged;
  }
  if (display - c->textOffset <= c->width - 1) return kCommandNothing;
  if (step == c->width) c->textOffset = static_cast<int16_t>(display - c->width + 1);
  else ++c->textOffset;
  return kCommandChanged;
}

CommandResult HideColumn(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c || !b.firstVisible->next) return kCommandNothing;
  const bool wasLast = c->next == nullptr;
  if (c == b.firstVisible || !c->prev) b.firstVisible = c->next;
  Unlink(*c);
  if (wasLast) --b.currentPos;
  c->prev = b.hiddenTail;
  if (b.hiddenTail) b.hiddenTail->next = c;
  b.hiddenTail = c;
  ++b.hiddenCount;
  DrawTitle(b, kTitleHidden);
  return kCommandChanged;
}

CommandResult ShowHiddenColumn(Browser& b) {
  if (b.hiddenCount == 0 || !b.hiddenTail || !b.currentColumn) return kCommandNothing;
  ColumnDesc* chosen = b.hiddenCount == 1 ? b.hiddenTail : ChooseHidden(b);
  if (!chosen) return kCommandNothing;
  Restore(b, *chosen);
  return kCommandChanged;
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

CommandResult GoToField(Browser& b, int fieldIndex) {
  if (!b.currentColumn || b.currentColumn->fieldIndex == fieldIndex) return kCommandNothing;
  UnhighlightCursor(b);
  bool windowMoved = false;
  if (PlaceFieldColumn(b, fieldIndex, &windowMoved)) {
    if (windowMoved) DrawGrid(b);
    else HighlightCursor(b);
    return kCommandChanged;
  }
  ColumnDesc* hidden = FindColumn(b, fieldIndex);
  if (!hidden) {
    HighlightCursor(b);
    return kCommandNothing;
  }
  Restore(b, *hidden);
  DrawGrid(b);
  return kCommandChanged;
}

CommandResult EditColumnTitle(Browser& b) {
  ColumnDesc* c = b.currentColumn;
  if (!c) return kCommandNothing;
  char title[sizeof c->title];
  std::memcpy(title, c->title, sizeof title);
  title[kColumnTitleMax] = 0;
  if (b.flags & TableCodePage) ToDisplay(b, title);
  FarDialogItem items[5] = {};
  PlaceBox(items[0], 3, 1, 31, 5, Msg(MColumnTitle));
  PlaceFixedEdit(items[1], 5, 2, 29, title);
  items[1].Focus = 1;
  PlaceRule(items[2], 3);
  PlaceButton(items[3], 4, MOk, true);
  PlaceButton(items[4], 4, MCancel);
  if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 35, 7, "Functions", items, 5) != 3) return kCommandNothing;
  items[1].Data[kColumnTitleMax] = 0;
  if (std::strcmp(items[1].Data, title) == 0) return kCommandNothing;
  // The characters of the title the user left keep their bytes, also those
  // the screen could not show.
  char stored[sizeof c->title];
  std::memcpy(stored, c->title, sizeof stored);
  stored[kColumnTitleMax] = 0;
  char typed[sizeof c->title];
  const TypedText taken = TakeTypedText(b, stored, items[1].Data, typed, sizeof typed);
  if (taken.code != kTypedDone) {
    if (taken.code == kTypedLacking) LackingNotice(b, stored, taken.lacking);
    return kCommandNothing;
  }
  std::memset(c->title, 0, sizeof c->title);
  std::memcpy(c->title, typed, std::strlen(typed));
  return kCommandChanged;
}

FieldForm CurrentFieldForm(Browser& b) {
  if (!b.currentColumn) return kFormUnknown;
  SelectField(b, *b.currentColumn);
  return b.table.currentField ? b.table.currentField->form : kFormUnknown;
}
