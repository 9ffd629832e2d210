// Import: the records of another table appended to the open one. A field of
// the open table takes the bytes of the source field with its name, type
// letter, length and decimals (the last such source field when several
// match); every other field of a new record is left empty. The matches live
// in a command-local array of 16-bit source numbers, so any field count fits.
//
// Invariants of the import (the fault-injection tests cite them):
//  I1. Only bytes past the last complete record are written to the table,
//      and of the header only its record count, once, at the end.
//  I2. A record is complete when its append and the copy of each of its
//      memos succeeded. When either fails, the table is cut back to its last
//      complete record and the memo file to its size and next-free counter
//      before that record; the records appended before it stay, the import
//      stops and error 2 is reported. A source record or memo that cannot be
//      read stops the import the same way, reported with the source's path.
//  I3. When the header with the new count cannot be written, every appended
//      record is cut off again and the memo file restored, the header is
//      written once more with the old count, and error 2 is reported: the
//      table then holds exactly the records its header counts.
//  I4. _NullFlags is never copied by name: each copied field takes its null
//      and length bits from the source field's own bits.
//  I5. Memo texts are copied through the engine's memo write-back into the
//      open table's memo file (appended blocks, W3), only when both tables
//      have a memo file; otherwise, and for general and picture fields, the
//      field stays empty, since the stored bytes point into another file. A
//      source memo file that is there but cannot be read is no missing one:
//      its memo fields still match, and their first copy stops the import
//      as a source failure (I2), rather than memos silently left empty.
#include "transfer/import.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/checked_io.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "shell/host_calls.h"
#include "shell/settings.h"
#include "transfer/table_refresh.h"

namespace {

constexpr int kBoxFrame = 12;

enum Failure : int {
  kNoFailure,
  kTableFailed,   // the open table or its memo file: error 2
  kSourceFailed,  // the source table or its memo file
};

// The box that names the source: "Tabulor", its path and the message.
void SourceBox(const Browser& b, const char* path, int message) {
  char shortPath[kPathMax];
  ShortenMiddle(path, static_cast<size_t>(b.screenWidth > kBoxFrame + 10 ? b.screenWidth - kBoxFrame : 10), shortPath,
                sizeof shortPath);
  char text[512];
  std::snprintf(text, sizeof text, "Tabulor\n\n%s\n\n%s\n\n\x01\n%s", shortPath, Msg(message), Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Import",
                   reinterpret_cast<const char* const*>(items), 8, 1);
}

bool SameName(const FieldDesc& a, const FieldDesc& b) {
  char left[sizeof a.name + 1] = {}, right[sizeof b.name + 1] = {};
  std::memcpy(left, a.name, sizeof a.name);
  std::memcpy(right, b.name, sizeof b.name);
  return std::strcmp(left, right) == 0;
}

// Everything one import works with.
struct Import {
  Browser& b;
  DbfTable& table;
  DbfTable source;
  uint16_t* match;         // per field of the open table: 1-based source field, 0 none
  FieldDesc** sourceField; // the source's fields by 0-based index
  bool memos;              // some memo field is copied
  FileRewrite scratch;     // the file each memo text passes through
  bool sourceMemoUnusable; // the source's memo file is there but cannot be read
};

// Fills the match array; answers the number of fields that get data.
int MatchFields(Import& im) {
  const bool bothMemos = im.table.memoFile != kNoFile && (im.source.memoFile != kNoFile || im.sourceMemoUnusable);
  int matched = 0;
  int i = 0;
  for (const FieldDesc* f = im.table.firstField; f; f = f->next, ++i) {
    im.match[i] = 0;
    if (IsNullFlagsField(*f) || f->type == 'G' || f->type == 'P' || (f->type == 'M' && !bothMemos)) continue;
    for (int k = 0; k < im.source.fieldCount; ++k) {
      const FieldDesc& g = *im.sourceField[k];
      if (!IsNullFlagsField(g) && SameName(*f, g) && f->type == g.type && f->length == g.length &&
          f->decimals == g.decimals)
        im.match[i] = static_cast<uint16_t>(k + 1);
    }
    if (im.match[i] == 0) continue;
    ++matched;
    if (f->type == 'M') im.memos = true;
  }
  return matched;
}

bool BitSet(const DbfTable& t, uint8_t byte, uint8_t mask) {
  return mask != 0 && t.nullFlags != nullptr && (t.nullFlags[byte] & mask) != 0;
}

void PutBit(DbfTable& t, uint8_t byte, uint8_t mask, bool on) {
  if (mask == 0 || t.nullFlags == nullptr) return;
  if (on) t.nullFlags[byte] |= mask;
  else t.nullFlags[byte] &= static_cast<uint8_t>(~mask);
}

// The new record in the open table's buffer: the source's deletion flag,
// every field cleared (the flag bytes first, so that the length bits the
// clearing sets stay), then the matched bytes and bits (I4). Memo fields keep
// block 0 until their text is copied.
void BuildRecord(Import& im) {
  DbfTable& t = im.table;
  std::memset(t.recordBuffer, ' ', t.header.recordLength);
  t.recordBuffer[0] = im.source.recordBuffer[0];
  for (FieldDesc* f = t.firstField; f; f = f->next)
    if (IsNullFlagsField(*f)) std::memset(t.recordBuffer + f->offset, 0, f->length);
  int i = 0;
  for (FieldDesc* f = t.firstField; f; f = f->next, ++i) {
    if (IsNullFlagsField(*f)) continue;
    t.currentField = f;
    ClearField(t);
    if (im.match[i] == 0) continue;
    const FieldDesc& g = *im.sourceField[im.match[i] - 1];
    if (f->type != 'M') std::memcpy(t.recordBuffer + f->offset, im.source.recordBuffer + g.offset, f->length);
    PutBit(t, f->nullByte, f->nullMask, BitSet(im.source, g.nullByte, g.nullMask));
    PutBit(t, f->varByte, f->varMask, BitSet(im.source, g.varByte, g.varMask));
  }
}

// The memo file's size and next-free counter, to go back to.
struct MemoState {
  uint64_t size;
  uint8_t counter[4];
};

bool SaveMemoState(const DbfTable& t, MemoState& state) {
  return FileLength(t.memoFile, &state.size) && ReadAllAt(t.memoFile, 0, state.counter, sizeof state.counter);
}

void RestoreMemoState(const DbfTable& t, const MemoState& state) {
  WriteAllAt(t.memoFile, 0, state.counter, sizeof state.counter);
  PlatFileSetSize(t.memoFile, static_cast<int64_t>(state.size));
}

// Copies the memo texts of the source record into the open table's memo
// file; the appended record gets their block numbers (written by the memo
// write-back).
Failure CopyMemos(Import& im) {
  int i = 0;
  for (FieldDesc* f = im.table.firstField; f; f = f->next, ++i) {
    if (f->type != 'M' || im.match[i] == 0) continue;
    im.source.currentField = im.sourceField[im.match[i] - 1];
    const int exported = ExportMemo(im.source, im.scratch.temporary, nullptr);
    if (exported == kMemoNoBlock) continue;
    if (exported != kMemoDone) return kSourceFailed;
    im.table.currentField = f;
    if (ImportMemo(im.table, im.scratch.temporary, 0) != kMemoDone) return kTableFailed;
  }
  return kNoFailure;
}

// Appends the source records; answers how the loop ended and the number of
// records appended completely.
Failure AppendAll(Import& im, uint32_t* appended) {
  DbfTable& t = im.table;
  const uint32_t start = t.header.recordCount;
  const uint32_t count = im.source.header.recordCount;
  Failure failure = kNoFailure;
  MemoState before{};
  bool saved = false;  // before holds the state ahead of the current record
  for (uint32_t r = 1; r <= count && failure == kNoFailure; ++r) {
    saved = false;
    if (ReadRecord(im.source, r) != kRecordOk) {
      failure = kSourceFailed;
      break;
    }
    BuildRecord(im);
    if (im.memos && !(saved = SaveMemoState(t, before))) failure = kTableFailed;
    else if (AppendRecord(t) != kRecordOk) failure = kTableFailed;
    else if (im.memos) failure = CopyMemos(im);
    if (failure == kNoFailure) ++*appended;
  }
  if (failure != kNoFailure) {
    // I2: nothing of the broken record stays.
    TruncateRecords(t, start + *appended);
    if (saved) RestoreMemoState(t, before);
  }
  return failure;
}

// I3: the count on disk, or the import taken back entirely.
bool HeaderWritten(Import& im, uint32_t start, const MemoState& initial, uint32_t* appended) {
  FlushHeader(im.table);
  if (im.table.headerChanged == 0) return true;
  TruncateRecords(im.table, start);
  if (im.memos) RestoreMemoState(im.table, initial);
  FlushHeader(im.table);
  *appended = 0;
  return false;
}

// The import proper, once the source is open and its fields are known.
CommandResult Run(Import& im, const char* path) {
  Browser& b = im.b;
  FieldDesc* const savedField = im.table.currentField;
  const uint32_t start = RecordCount(b);
  MemoState initial{};
  if (im.memos && (RewriteBegin(im.scratch, b.fileName, false) != kRewriteDone || !SaveMemoState(im.table, initial))) {
    RewriteAbandon(im.scratch);
    ReportError(b, kErrRecord);
    return kCommandNothing;
  }
  uint32_t appended = 0;
  const Failure failure = AppendAll(im, &appended);
  const bool counted = HeaderWritten(im, start, initial, &appended);
  if (im.memos) RewriteAbandon(im.scratch);
  im.table.currentField = savedField;

  if (failure == kSourceFailed) SourceBox(b, path, MImportSourceRead);
  if (failure == kTableFailed || !counted) ReportError(b, kErrRecord);
  if (appended == 0) return kCommandNothing;
  FitMarksToRecords(b);
  // The window shows the end of the old records and the new ones; in the
  // marked-only view (whose records the import does not change) it stays.
  ShowWindowFrom(b, b.markedOnly ? b.rowMap[0] : start);
  return kCommandChanged;
}

}  // namespace

CommandResult ImportRecords(Browser& b) {
  char path[kPathMax + 1] = "";
  if (!hostInfo.InputBox(Msg(MImportTitle), Msg(MImportPrompt), "Tabulorfiles", "", path, kPathMax, "Import",
                         FIB_BUTTONS) ||
      path[0] == 0)
    return kCommandNothing;

  Import im{b, b.table, DbfTable{}, nullptr, nullptr, false, FileRewrite{}, false};
  if (OpenFailed(OpenTable(im.source, path, 1))) {
    CloseTable(im.source);
    SourceBox(b, path, MCannotOpen);
    return kCommandNothing;
  }
  CommandResult result = kCommandNothing;
  const uint32_t sourceFields = im.source.fieldCount;
  im.match = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * (b.table.fieldCount + 1u)));
  im.sourceField = static_cast<FieldDesc**>(RunAlloc(sizeof(FieldDesc*) * (sourceFields + 1u)));
  if (!im.match || !im.sourceField) {
    ReportError(b, kErrMemory);
  } else if (im.source.header.recordCount != 0) {
    uint32_t k = 0;
    for (FieldDesc* g = im.source.firstField; g && k < sourceFields; g = g->next) im.sourceField[k++] = g;
    im.source.fieldCount = static_cast<uint16_t>(k);
    im.sourceMemoUnusable = OpenMemo(im.source, path, LoadedMemoList()) == kMemoUnusable;
    if (MatchFields(im) > 0) result = Run(im, path);
  }
  RunFree(im.match);
  RunFree(im.sourceField);
  CloseTable(im.source);
  return result;
}
