// Import: the records of another table appended to the open one. A field of
// the open table takes the value of the source field with its name and type
// letter (the last such source field when several match): byte for byte when
// both store it in the same form, as text when the forms differ (the other
// layout, another length or decimals; import_values.h); every other field of
// a new record is left empty. The matches live in a command-local array of
// 16-bit source numbers, so any field count fits.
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
//  I6. A value copied as text is stored only when the open table holds it
//      exactly; it is never cut or changed. Before anything is appended every
//      such value is tried; when some are refused, a box tells how many and
//      shows the first, and the user either imports every record with those
//      fields left empty or nothing at all.
#include "transfer/import.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/checked_io.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "screen/code_tables.h"
#include "shell/host_calls.h"
#include "shell/settings.h"
#include "transfer/import_values.h"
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

// The values the open table cannot hold (I6): how many, and the first one.
struct Refusals {
  uint32_t count;
  uint32_t record;          // source record of the first
  const FieldDesc* field;   // its field of the open table
  char text[kFieldTextSize];
};

// Everything one import works with.
struct Import {
  Browser& b;
  DbfTable& table;
  DbfTable source;
  uint16_t* match;         // per field of the open table: 1-based source field, 0 none
  uint8_t* copy;           // per field of the open table: its ImportCopy
  FieldDesc** sourceField; // the source's fields by 0-based index
  bool memos;              // some memo field is copied
  bool texts;              // some value is copied as text
  FileRewrite scratch;     // the file each memo text passes through
  Refusals refusals;
  bool sourceMemoUnusable; // the source's memo file is there but cannot be read
};

// Fills the match and copy arrays; answers the number of fields that get data.
int MatchFields(Import& im) {
  const bool bothMemos = im.table.memoFile != kNoFile && (im.source.memoFile != kNoFile || im.sourceMemoUnusable);
  int matched = 0;
  int i = 0;
  for (const FieldDesc* f = im.table.firstField; f; f = f->next, ++i) {
    im.match[i] = 0;
    im.copy[i] = kCopyNone;
    if (f->type == 'M' && !bothMemos) continue;
    for (int k = 0; k < im.source.fieldCount; ++k) {
      const FieldDesc& g = *im.sourceField[k];
      if (!SameName(*f, g) || f->type != g.type) continue;
      im.match[i] = static_cast<uint16_t>(k + 1);
      im.copy[i] = PairCopy(im.table, *f, im.source, g);
    }
    if (im.copy[i] == kCopyNone) {
      im.match[i] = 0;
      continue;
    }
    ++matched;
    if (im.copy[i] == kCopyMemo) im.memos = true;
    if (im.copy[i] == kCopyText) im.texts = true;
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
// clearing sets stay), then the matched bytes, texts and bits (I4). Memo
// fields keep block 0 until their text is copied. A value the open table
// cannot hold leaves its field empty and is counted (I6); record is the
// source record's number.
void BuildRecord(Import& im, uint32_t record) {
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
    FieldDesc& g = *im.sourceField[im.match[i] - 1];
    const bool null = BitSet(im.source, g.nullByte, g.nullMask);
    if (im.copy[i] == kCopyBytes) {
      std::memcpy(t.recordBuffer + f->offset, im.source.recordBuffer + g.offset, f->length);
    } else if (im.copy[i] == kCopyText && !null) {
      im.source.currentField = &g;
      Refusals& r = im.refusals;
      char text[kFieldTextSize];
      if (!CopyValueAsText(t, im.source, text) && r.count++ == 0) {
        r.record = record;
        r.field = f;
        std::memcpy(r.text, text, sizeof r.text);
      }
    }
    PutBit(t, f->nullByte, f->nullMask, null);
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
    if (ImportMemo(im.table, im.scratch.temporary) != kMemoDone) return kTableFailed;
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
    BuildRecord(im, r);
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

// Tries every value copied as text (I6); answers false when a source record
// cannot be read. The open table's record buffer is used for the trial and
// forgotten afterwards.
bool TryTexts(Import& im) {
  bool read = true;
  for (uint32_t r = 1; r <= im.source.header.recordCount && read; ++r) {
    read = ReadRecord(im.source, r) == kRecordOk;
    if (read) BuildRecord(im, r);
  }
  im.table.bufferedRecord = 0;
  return read;
}

// The box of refused values: their number, the first one, and the question
// whether to import with those fields left empty. True for the import.
bool RefusalsAccepted(const Import& im) {
  const Refusals& r = im.refusals;
  // The value as the box can show it: at most 40 characters, control bytes
  // as dots, text in the screen's code page.
  char value[44];
  size_t n = 0;
  for (; r.text[n] != 0 && n < 40; ++n) value[n] = static_cast<uint8_t>(r.text[n]) < 0x20 ? '.' : r.text[n];
  value[n] = 0;
  if (r.text[n] != 0) std::strcat(value, "...");
  if ((im.b.flags & TableCodePage) && (r.field->type == 'C')) ToDisplay(im.b, value, nullptr);
  char name[sizeof r.field->name + 1] = {};
  std::memcpy(name, r.field->name, sizeof r.field->name);
  char count[128], first[192];
  std::snprintf(count, sizeof count, Msg(MImportRefusedCount), r.count);
  std::snprintf(first, sizeof first, Msg(MImportRefusedFirst), r.record, name, value);
  char text[640];
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\n\x01\n%s\n%s", Msg(MImportTitle), count, first,
                Msg(MImportRefusedAsk), Msg(MOk), Msg(MCancel));
  const char* items = text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Import",
                          reinterpret_cast<const char* const*>(items), 7, 2) == 0;
}

// The import proper, once the source is open and its fields are known.
CommandResult Run(Import& im, const char* path) {
  Browser& b = im.b;
  FieldDesc* const savedField = im.table.currentField;
  const uint32_t start = RecordCount(b);
  if (im.texts) {
    const bool read = TryTexts(im);
    im.table.currentField = savedField;
    if (!read) {
      SourceBox(b, path, MImportSourceRead);
      return kCommandNothing;
    }
    if (im.refusals.count != 0 && !RefusalsAccepted(im)) return kCommandNothing;
  }
  MemoState initial{};
  if (im.memos && (ScratchBegin(im.scratch, b.fileName) != kRewriteDone || !SaveMemoState(im.table, initial))) {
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

  Import im{b, b.table, DbfTable{}, nullptr, nullptr, nullptr, false, false, FileRewrite{}, Refusals{}, false};
  if (OpenFailed(OpenTable(im.source, path, 1))) {
    CloseTable(im.source);
    SourceBox(b, path, MCannotOpen);
    return kCommandNothing;
  }
  CommandResult result = kCommandNothing;
  const uint32_t sourceFields = im.source.fieldCount;
  im.match = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * (b.table.fieldCount + 1u)));
  im.copy = static_cast<uint8_t*>(RunAlloc(b.table.fieldCount + 1u));
  im.sourceField = static_cast<FieldDesc**>(RunAlloc(sizeof(FieldDesc*) * (sourceFields + 1u)));
  if (!im.match || !im.copy || !im.sourceField) {
    ReportError(b, kErrMemory);
  } else if (im.source.header.recordCount != 0) {
    uint32_t k = 0;
    for (FieldDesc* g = im.source.firstField; g && k < sourceFields; g = g->next) im.sourceField[k++] = g;
    im.source.fieldCount = static_cast<uint16_t>(k);
    const int memo = OpenMemo(im.source, path, LoadedMemoList());
    im.sourceMemoUnusable = memo == kMemoUnusable || memo == kMemoOpenNoMemory;
    if (MatchFields(im) > 0) result = Run(im, path);
  }
  RunFree(im.match);
  RunFree(im.copy);
  RunFree(im.sourceField);
  CloseTable(im.source);
  return result;
}
