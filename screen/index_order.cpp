// The grid in a tag's order. Every move places the order's cursor on the
// window's top entry (the key its record gives, with its record number) and
// steps from there in the order shown: forward along the tag, or backwards
// for a descending tag stored ascending. A step past either end leaves the
// cursor where it was.
#include "screen/index_order.h"

#include <cstdio>
#include <cstring>

#include "engine/index_keys.h"
#include "screen/code_tables.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/title.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/host_api.h"
#include "shell/report_error.h"

namespace {

int GridRows(const Browser& b) { return b.bottomRow - 2; }
int LastGridRow(const Browser& b) { return b.bottomRow - 3; }
bool WindowFull(const Browser& b) { return b.lastRow == LastGridRow(b); }

BrowseIndexes& X(Browser& b) { return *b.indexes; }
IndexFile& File(Browser& b) { return b.indexes->set.files[b.indexes->orderFile]; }
const IndexTag& Tag(Browser& b) { return File(b).tags[b.indexes->orderTag]; }

// One step in the order shown; kIndexEnd past its end (the cursor then on
// no entry).
int Step(BrowseIndexes& x, bool forward) {
  return forward != (x.backwards != 0) ? IndexNext(&x.cursor) : IndexPrev(&x.cursor);
}

// The first or the last entry of the order shown.
int Start(BrowseIndexes& x, bool first) {
  return first != (x.backwards != 0) ? IndexFirst(&x.cursor) : IndexLast(&x.cursor);
}

// A step that stays on the last entry at the end: false there.
bool StepOn(Browser& b, bool forward) {
  BrowseIndexes& x = X(b);
  uint8_t key[kIndexKeyMax];
  const uint32_t recno = x.cursor.recno;
  std::memcpy(key, x.cursor.key, Tag(b).keyLength);
  if (Step(x, forward) == kIndexOk) return true;
  IndexFind(&x.cursor, key, recno);
  return false;
}

uint32_t Walk(Browser& b, uint32_t steps, bool forward) {
  uint32_t taken = 0;
  while (taken < steps && StepOn(b, forward)) ++taken;
  return taken;
}

// The key the bytes of record give the order's tag, whatever its FOR
// clause says (a record the tag leaves out is placed where its key belongs).
bool RecordKey(Browser& b, uint32_t record, uint8_t* key) {
  const IndexTag& tag = Tag(b);
  if (tag.key == nullptr || record < 1 || record > RecordCount(b) || ReadRecord(b.table, record) != kRecordOk)
    return false;
  ExprValue v;
  EvalExpr(*tag.key, b.table, b.table.recordBuffer, record, &v);
  return EncodeIndexKey(File(b), tag, v, key);
}

// The cursor on the entry of record, or on the first entry after where its
// key belongs in the order shown; kIndexEnd past the last one.
int PlaceAt(Browser& b, uint32_t record) {
  BrowseIndexes& x = X(b);
  uint8_t key[kIndexKeyMax];
  if (!RecordKey(b, record, key)) return Start(x, true);
  int code = IndexFind(&x.cursor, key, record);
  if (code != kIndexEnd) return code;
  code = IndexSeek(&x.cursor, key);
  if (!x.backwards) return code;
  // Shown backwards: the entry before the first one at or past the key.
  return code == kIndexEnd ? IndexLast(&x.cursor) : code == kIndexOk ? IndexPrev(&x.cursor) : code;
}

// The cursor on the window's top entry (the last one when the top lies
// past the end): false when the tag has none or a page does not read.
bool PlaceTop(Browser& b) {
  int code = PlaceAt(b, b.rowMap[0]);
  if (code == kIndexEnd) code = Start(X(b), false);
  return code == kIndexOk;
}

bool TopIsFirst(Browser& b) { return !PlaceTop(b) || !StepOn(b, false); }

// The top entry of a full window that ends with the last entry.
uint32_t LastTop(Browser& b) {
  if (Start(X(b), false) != kIndexOk) return 0;
  Walk(b, static_cast<uint32_t>(GridRows(b) - 1), false);
  return X(b).cursor.recno;
}

// True when entry a comes after entry b in the order shown.
bool ShownAfter(Browser& b, const uint8_t* keyA, uint32_t a, const uint8_t* keyB, uint32_t recB) {
  const int order = CompareIndexEntries(Tag(b), keyA, a, keyB, recB);
  return X(b).backwards ? order < 0 : order > 0;
}

}  // namespace

bool OrderActive(const Browser& b) { return b.indexes != nullptr && b.indexes->orderFile >= 0; }

bool OrderCanFollow(const Browser& b, uint16_t file, uint16_t tag) {
  const IndexTag& t = b.indexes->set.files[file].tags[tag];
  return t.key != nullptr && t.stale != kStaleCollation && t.stale != kStaleKeyType;
}

uint32_t OrderTopRecord(Browser& b) { return PlaceTop(b) ? X(b).cursor.recno : 0; }

uint32_t OrderNextRecord(Browser& b) { return Step(X(b), true) == kIndexOk ? X(b).cursor.recno : 0; }

RedrawLevel OrderMoveUp(Browser& b, uint16_t rows) {
  const bool first = TopIsFirst(b);
  if (b.cursorRow == 0 && first) return kRedrawNothing;
  UnhighlightCursor(b);
  if (b.cursorRow >= rows) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow - rows);
    return kRedrawCursorRow;
  }
  b.cursorRow = 0;
  if (first || !PlaceTop(b)) return kRedrawCursorRow;
  Walk(b, rows, false);
  b.rowMap[0] = X(b).cursor.recno;
  return kRedrawWindow;
}

RedrawLevel OrderMoveDown(Browser& b, uint16_t rows) {
  if (b.cursorRow == b.lastRow) {
    if (!WindowFull(b) || PlaceAt(b, b.rowMap[b.lastRow]) != kIndexOk || !StepOn(b, true)) return kRedrawNothing;
  }
  UnhighlightCursor(b);
  if (b.cursorRow + rows <= b.lastRow) {
    b.cursorRow = static_cast<int16_t>(b.cursorRow + rows);
    return kRedrawCursorRow;
  }
  b.cursorRow = b.lastRow;
  if (!WindowFull(b) || !PlaceTop(b)) return kRedrawCursorRow;
  Walk(b, rows, true);
  uint8_t key[kIndexKeyMax];
  const uint32_t top = X(b).cursor.recno;
  std::memcpy(key, X(b).cursor.key, Tag(b).keyLength);
  // Never so far that rows of the window stay empty.
  const uint32_t last = LastTop(b);
  b.rowMap[0] = last != 0 && ShownAfter(b, key, top, X(b).cursor.key, last) ? last : top;
  return kRedrawWindow;
}

RedrawLevel OrderFirst(Browser& b) {
  const bool first = TopIsFirst(b);
  if (b.cursorRow == 0 && first) return kRedrawNothing;
  UnhighlightCursor(b);
  b.cursorRow = 0;
  if (first || Start(X(b), true) != kIndexOk) return kRedrawCursorRow;
  b.rowMap[0] = X(b).cursor.recno;
  return kRedrawWindow;
}

RedrawLevel OrderLast(Browser& b) {
  if (Start(X(b), false) != kIndexOk) return kRedrawNothing;
  if (b.cursorRow == b.lastRow && b.rowMap[b.lastRow] == X(b).cursor.recno) return kRedrawNothing;
  UnhighlightCursor(b);
  b.cursorRow = b.lastRow;
  if (!WindowFull(b)) return kRedrawCursorRow;
  b.rowMap[0] = LastTop(b);
  b.cursorRow = static_cast<int16_t>(LastGridRow(b));
  return kRedrawWindow;
}

void OrderFillWindow(Browser& b) {
  const uint32_t rows = static_cast<uint32_t>(GridRows(b) > 0 ? GridRows(b) : 0);
  if (rows == 0 || !PlaceTop(b)) return;
  const uint32_t shown = 1 + Walk(b, rows - 1, true);
  if (shown >= rows || !PlaceTop(b)) return;
  const uint32_t pulled = Walk(b, rows - shown, false);
  if (pulled == 0) return;
  b.rowMap[0] = X(b).cursor.recno;
  b.cursorRow = static_cast<int16_t>(b.cursorRow + pulled);
}

void OrderFollow(Browser& b, uint32_t record) {
  if (PlaceAt(b, record) == kIndexEnd && Start(X(b), false) != kIndexOk) return;
  b.cursorRow = static_cast<int16_t>(Walk(b, static_cast<uint32_t>(b.cursorRow), false));
  b.rowMap[0] = X(b).cursor.recno;
  OrderFillWindow(b);
  DrawGrid(b);
}

namespace {

// The menu's entries: record order first, then each tag the grid can follow.
struct OrderEntry {
  int16_t file;
  uint16_t tag;
};

}  // namespace

CommandResult ChooseOrder(Browser& b) {
  BrowseIndexes* x = b.indexes;
  uint32_t tags = 0;
  for (uint16_t f = 0; x && f < x->set.count; ++f) tags += x->set.files[f].tagCount;
  if (tags == 0) {
    ReportTableMessage(b, MIndexNone);
    return kCommandNothing;
  }
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * (tags + 1)));
  auto* entries = static_cast<OrderEntry*>(RunAlloc(sizeof(OrderEntry) * (tags + 1)));
  if (!items || !entries) {
    RunFree(items);
    RunFree(entries);
    ReportError(b, kErrMemory);
    return kCommandNothing;
  }
  std::snprintf(items[0].Text, sizeof items[0].Text, "%s", Msg(MOrderRecords));
  entries[0] = {-1, 0};
  items[0].Checked = x->orderFile < 0;
  int count = 1;
  for (uint16_t f = 0; f < x->set.count; ++f) {
    const IndexFile& ix = x->set.files[f];
    for (uint16_t t = 0; t < ix.tagCount; ++t) {
      if (!OrderCanFollow(b, f, t)) continue;
      const IndexTag& tag = ix.tags[t];
      char name[kPathMax];
      std::snprintf(items[count].Text, sizeof items[count].Text, "%-12.12s %-10.*s %.90s",
                    IndexFileName(*x, f, name, sizeof name),
                    static_cast<int>(kIndexNameMax), tag.name, tag.keyText);
      items[count].Checked = x->orderFile == f && x->orderTag == t;
      entries[count++] = {static_cast<int16_t>(f), t};
    }
  }
  for (int i = 0; i < count; ++i)
    if (items[i].Checked) items[i].Selected = 1;
  const int chosen = hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, b.bottomRow - 6, FMENU_WRAPMODE, Msg(MOrderTitle),
                                   nullptr, "Indexes", nullptr, nullptr, items, count);
  const OrderEntry pick = chosen >= 0 && chosen < count ? entries[chosen] : OrderEntry{-2, 0};
  RunFree(items);
  RunFree(entries);
  if (pick.file == -2) return kCommandNothing;
  if (!SelectIndexOrder(b, pick.file, pick.tag)) ReportError(b, kErrMemory);
  // The order shows every record the tag holds: the marked-only view ends.
  b.markedOnly = 0;
  b.cursorRow = 0;
  b.rowMap[0] = OrderActive(b) && Start(X(b), true) == kIndexOk ? X(b).cursor.recno : 1;
  DrawTitle(b, kTitleAll);
  DrawGrid(b);
  DrawMarksLabel(b);
  return kCommandChanged;
}

namespace {

// The key to seek for the value typed: false when it is no value of the
// order's key or holds a character the table's code page lacks. A date
// typed up to its year or month is sought from the first day of it.
bool SeekKey(Browser& b, uint8_t* key) {
  char text[kSeekTextSize * 4 + 8];
  std::snprintf(text, sizeof text, "%s", b.seekText);
  if ((b.flags & TableCodePage) && FromDisplay(b, text, sizeof text - 4) != 0) return false;
  const IndexTag& tag = Tag(b);
  const size_t length = std::strlen(text);
  if (tag.keyType == 'D' && (length == 4 || length == 6)) std::strcat(text, length == 4 ? "0101" : "01");
  if (!IndexKeyFromText(File(b), tag, text, key)) return false;
  // Shown descending, a text is a prefix of the keys it finds: the bytes
  // past it sort above every key byte.
  if ((X(b).backwards || tag.reversed) && tag.keyType == 'C')
    for (size_t i = length; i < tag.keyLength; ++i) key[i] = 0xFF;
  return true;
}

// The cursor on the first entry shown at or past key.
int SeekEntry(Browser& b, const uint8_t* key) {
  BrowseIndexes& x = X(b);
  int code = IndexSeek(&x.cursor, key);
  if (!x.backwards) return code;
  // Walked backwards: the last entry stored at or below the value.
  const IndexTag& tag = Tag(b);
  while (code == kIndexOk && CompareIndexKeys(tag, x.cursor.key, key) == 0) code = IndexNext(&x.cursor);
  return code == kIndexEnd ? IndexLast(&x.cursor) : code == kIndexOk ? IndexPrev(&x.cursor) : code;
}

// The window brought to record: the cursor on its row when it is shown,
// else the record on the first row.
void ShowRecord(Browser& b, uint32_t record) {
  UnhighlightCursor(b);
  for (int row = 0; row <= b.lastRow; ++row) {
    if (b.rowMap[row] != record) continue;
    b.cursorRow = static_cast<int16_t>(row);
    HighlightCursor(b);
    return;
  }
  b.rowMap[0] = record;
  b.cursorRow = 0;
  OrderFillWindow(b);
  DrawGrid(b);
}

}  // namespace

CommandResult SeekTyped(Browser& b, int key) {
  if (!OrderActive(b)) return kCommandNothing;
  size_t length = std::strlen(b.seekText);
  if (key == KEY_BS) {
    if (length == 0) return kCommandNothing;
    b.seekText[--length] = 0;
  } else if (length + 1 < sizeof b.seekText) {
    b.seekText[length++] = static_cast<char>(key);
    b.seekText[length] = 0;
  }
  uint8_t sought[kIndexKeyMax];
  if (length != 0 && SeekKey(b, sought) && SeekEntry(b, sought) == kIndexOk) ShowRecord(b, X(b).cursor.recno);
  DrawTitle(b, kTitleIndicator);
  return kCommandChanged;
}

void EndSeek(Browser& b) {
  if (b.seekText[0] == 0) return;
  b.seekText[0] = 0;
  DrawTitle(b, kTitleIndicator);
}
