// Loading, saving and removing the view template of the open table.
//
// Invariants (the template tests cite them):
//  V1. A save replaces the old template only with a complete new one: the
//      records go through the file rewrite (R1–R5), so under the template's
//      name stands the old file or the whole new one, never a part.
//  V2. A save that fails leaves no temporary file and is never taken for a
//      success: an interactive save and the save at close report error 12,
//      and no confirmation follows a failure.
//  V3. The loader applies a record only when it has read all of it and found
//      it usable: its length is its tag's, tag 0 comes first and matches the
//      table, column records follow a column reset and name each field once,
//      with a terminated title, a width of 2 … 1032 and no negative offset;
//      the areas' texts are terminated and their numbers in range; masks are
//      ones the mask compiler makes; the top record is at least 1 and the
//      cursor row not negative.
//  V4. At the end record every field is in exactly one of the two column
//      lists and at least one is shown; the replace run is never restored.
//  V5. A load that fails deletes the file, restores the start flags and,
//      once the column reset was read, the default layout and window;
//      whatever the outcome, the current position and the cursor row are
//      brought inside the screen.
//  V6. A load refused memory is not a bad file: error 4 is reported, the
//      file stays, and the automatic save of that run is off, so that the
//      default view it shows never replaces the saved one.
#include "run/view_template.h"

#include <cstdio>
#include <cstring>

#include "engine/buffered_writer.h"
#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/date_text.h"
#include "engine/file_rewrite.h"
#include "run/settings.h"
#include "run/template_path.h"
#include "run/template_records.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/title.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr int kWidthMin = 2;
constexpr int kWidthMax = 1032;
constexpr uint32_t kWriterCapacity = 4096;

// ------------------------------------------------------------- loading ---

enum LoadStep { kLoadGoOn, kLoadDone, kLoadFailed };

struct Loader {
  Browser& b;
  bool reset = false;             // a column reset was read
  ColumnDesc* shownTail = nullptr;
  uint8_t* placed = nullptr;      // one byte per field: its column is in a list
  int placedCount = 0;
};

uint64_t Word(const uint8_t* data) { return GetLe32(data) | uint64_t{GetLe32(data + 4)} << 32; }

void ResetLists(Loader& s) {
  Browser& b = s.b;
  for (int i = 0; i < b.table.fieldCount; ++i) b.columns[i].prev = b.columns[i].next = nullptr;
  b.firstVisible = b.currentColumn = b.lastVisible = b.hiddenTail = nullptr;
  b.hiddenCount = 0;
  std::memset(s.placed, 0, b.table.fieldCount);
  s.placedCount = 0;
  s.shownTail = nullptr;
  s.reset = true;
}

int PlaceColumn(Loader& s, bool shown, const uint8_t* record) {
  Browser& b = s.b;
  const auto field = static_cast<int16_t>(GetLe16(record + 10));
  const auto width = static_cast<int16_t>(GetLe16(record + 8));
  const auto offset = static_cast<int16_t>(GetLe16(record + 12));
  if (!s.reset || field < 0 || field >= b.table.fieldCount || s.placed[field] || width < kWidthMin ||
      width > kWidthMax || offset < 0 || !std::memchr(record + 16, 0, sizeof ColumnDesc::title))
    return kLoadFailed;
  ColumnDesc& c = b.columns[field];
  ReadColumnRecord(c, record);
  s.placed[field] = 1;
  ++s.placedCount;
  if (shown) {
    c.prev = s.shownTail;
    if (s.shownTail) s.shownTail->next = &c;
    else b.firstVisible = &c;
    s.shownTail = &c;
  } else {
    c.prev = b.hiddenTail;
    if (b.hiddenTail) b.hiddenTail->next = &c;
    b.hiddenTail = &c;
    ++b.hiddenCount;
  }
  return kLoadGoOn;
}

int ApplyRecord(Loader& s, int tag, const uint8_t* data) {
  Browser& b = s.b;
  switch (tag) {
    case kTagFieldCount:
      return GetLe32(data) == b.table.fieldCount && GetLe32(data + 4) == 0 ? kLoadGoOn : kLoadFailed;
    case kTagColumnReset: ResetLists(s); return kLoadGoOn;
    case kTagShownColumn: return PlaceColumn(s, true, data);
    case kTagHiddenColumn: return PlaceColumn(s, false, data);
    case kTagCurrentPos: b.currentPos = static_cast<int16_t>(Word(data)); return kLoadGoOn;
    case kTagTopRecord: {
      const auto top = static_cast<uint32_t>(Word(data));
      if (top == 0) return kLoadFailed;
      b.rowMap[0] = top;
      return kLoadGoOn;
    }
    case kTagCursorRow: {
      const auto row = static_cast<int16_t>(Word(data));
      if (row < 0) return kLoadFailed;
      b.cursorRow = row;
      return kLoadGoOn;
    }
    case kTagSearch: return TakeSearchImage(data, &b.search) ? kLoadGoOn : kLoadFailed;
    case kTagCondition:
      return TakeConditionImage(data, b.table.fieldCount, &b.condition) ? kLoadGoOn : kLoadFailed;
    case kTagFlags: b.flags = static_cast<uint32_t>(Word(data)) & ~uint32_t{ReplaceRunning}; return kLoadGoOn;
    case kTagCodeTable: SelectCodeTable(b, static_cast<int32_t>(Word(data))); return kLoadGoOn;
    case kTagEnd:
      return !s.reset || (s.placedCount == b.table.fieldCount && b.firstVisible) ? kLoadDone : kLoadFailed;
    default:  // the six masks
      if (!IsCompiledMask(data)) return kLoadFailed;
      std::memcpy(compiledMasks[MaskSlotOfTag(tag)], data, kMaskSize);
      BuildEditTemplates();
      return kLoadGoOn;
  }
}

// Reads and applies the records until the end record or a failure.
int ReadRecords(Loader& s, PlatFile file) {
  uint8_t data[kTemplateDataMax];
  uint64_t offset = 0;
  for (bool first = true;; first = false) {
    uint8_t head[kTemplateHeaderSize];
    if (!ReadAllAt(file, offset, head, sizeof head)) return kLoadFailed;
    offset += sizeof head;
    const int tag = GetLe16(head);
    const int length = GetLe16(head + 2);
    if (first && tag != kTagFieldCount) return kLoadFailed;
    const int expected = TemplateDataLength(tag);
    if (expected < 0) {  // a record of a tag this format does not know
      offset += length;
      continue;
    }
    if (length != expected || (length > 0 && !ReadAllAt(file, offset, data, length))) return kLoadFailed;
    offset += length;
    const int step = ApplyRecord(s, tag, data);
    if (step != kLoadGoOn) return step;
  }
}

// The default layout and window, the column records of the template undone
// (ResetColumns leaves the text offsets and the editor's bookkeeping alone).
void DefaultWindow(Browser& b) {
  std::memset(b.columns, 0, sizeof(ColumnDesc) * b.table.fieldCount);
  ResetColumns(b);
  b.rowMap[0] = 1;
  b.currentPos = 0;
  b.cursorRow = 0;
}

// The current position moves to the last column that fits the screen whole
// from the first shown one (a template from a wider console, or saved while
// scrolled right, counts from another first column); the cursor row stays
// on the grid.
void FitWindow(Browser& b) {
  DrawTitle(b, kTitleFrame);  // the record-number width, which the first column follows
  int x = FirstColumnWidth(b);
  int position = 0, lastFit = 0;
  for (const ColumnDesc* c = b.firstVisible; c; c = c->next, ++position) {
    x += c->width;
    if (x > b.screenWidth) break;
    lastFit = position;
  }
  if (b.currentPos < 0) b.currentPos = 0;
  if (b.currentPos > lastFit) b.currentPos = static_cast<int16_t>(lastFit);
  const int lastGridRow = b.bottomRow - 3 > 0 ? b.bottomRow - 3 : 0;
  if (b.cursorRow > lastGridRow) b.cursorRow = static_cast<int16_t>(lastGridRow);
}

// -------------------------------------------------------------- saving ---

void PutRecord(BufferedWriter& w, int tag, const void* data, int length) {
  uint8_t head[kTemplateHeaderSize];
  PutLe16(head, static_cast<uint16_t>(tag));
  PutLe16(head + 2, static_cast<uint16_t>(length));
  WriterPut(w, head, sizeof head);
  if (length > 0) WriterPut(w, data, static_cast<size_t>(length));
}

void PutWord(BufferedWriter& w, int tag, uint64_t value) {
  uint8_t data[kTemplateWordSize];
  PutLe32(data, static_cast<uint32_t>(value));
  PutLe32(data + 4, static_cast<uint32_t>(value >> 32));
  PutRecord(w, tag, data, sizeof data);
}

void PutColumn(BufferedWriter& w, int tag, const ColumnDesc& c) {
  uint8_t record[kColumnRecordSize];
  WriteColumnRecord(c, record);
  PutRecord(w, tag, record, sizeof record);
}

void PutView(BufferedWriter& w, const Browser& b) {
  PutWord(w, kTagFieldCount, b.table.fieldCount);
  PutRecord(w, kTagColumnReset, nullptr, 0);
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) PutColumn(w, kTagShownColumn, *c);
  for (const ColumnDesc* c = b.hiddenTail; c; c = c->prev) PutColumn(w, kTagHiddenColumn, *c);
  PutWord(w, kTagCurrentPos, static_cast<uint64_t>(int64_t{b.currentPos}));
  PutWord(w, kTagTopRecord, b.rowMap[0]);
  PutWord(w, kTagCursorRow, static_cast<uint64_t>(int64_t{b.cursorRow}));
  uint8_t search[kSearchImageSize];
  PutSearchImage(b.search, search);
  PutRecord(w, kTagSearch, search, sizeof search);
  uint8_t condition[kConditionImageSize];
  PutConditionImage(b.condition, condition);
  PutRecord(w, kTagCondition, condition, sizeof condition);
  PutWord(w, kTagFlags, b.flags);
  for (int tag = kTagFirstMask; tag <= kTagLastMask; ++tag)
    PutRecord(w, tag, compiledMasks[MaskSlotOfTag(tag)], kMaskSize);
  PutWord(w, kTagCodeTable, static_cast<uint64_t>(int64_t{b.codeTableNumber}));
  PutRecord(w, kTagEnd, nullptr, 0);
}

bool WriteTemplate(const Browser& b, const char* path) {
  FileRewrite r;
  if (RewriteBegin(r, path, true, kHiddenFile) != kRewriteDone) return false;
  BufferedWriter w;
  WriterBegin(w, r.file, kWriterCapacity);
  PutView(w, b);
  const bool failed = WriterFinish(w) != kWriterOk;
  return RewriteCommit(r, failed) == kRewriteDone;
}

void ShowSaved() {
  char text[512];
  std::snprintf(text, sizeof text, "Tabulor\n\n%s\n\n\x01\n%s", Msg(MTemplateSaved), Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Config", reinterpret_cast<const char* const*>(items),
                   6, 1);
}

}  // namespace

void LoadTemplate(Browser& b) {
  char path[kPathMax];
  if (!b.columns || !TemplatePath(b, path)) return;
  const PlatFile file = PlatFileOpen(path, kFileRead | kShareRead | kShareWrite | kSequentialScan | kHiddenFile);
  if (file == kNoFile) return;
  Loader s{b};
  s.placed = static_cast<uint8_t*>(RunAlloc(b.table.fieldCount));
  if (!s.placed) {
    // Nothing is wrong with the saved view, only memory is short: the file
    // stays for the next run, and this run's default view is not saved over
    // it when the run ends.
    PlatFileClose(file);
    b.flags &= ~AutoSave;
    ReportError(b, kErrMemory);
    FitWindow(b);
    return;
  }
  const int outcome = ReadRecords(s, file);
  PlatFileClose(file);
  RunFree(s.placed);
  if (outcome != kLoadDone) {
    PlatFileDelete(path);
    if (s.reset) DefaultWindow(b);
    b.flags = b.startFlags;
  }
  FitWindow(b);
}

bool SaveTemplate(Browser& b, int mode) {
  char path[kPathMax];
  const bool saved = b.columns && TemplatePath(b, path) && WriteTemplate(b, path);
  if (mode == kSaveAutomatic) return saved;
  if (!saved) ReportError(b, kErrTemplate);
  else if (mode == kSaveInteractive) ShowSaved();
  return saved;
}

void DeleteTemplate(Browser& b) {
  char path[kPathMax];
  if (TemplatePath(b, path)) PlatFileDelete(path);
}
