// The import job: the records of another table appended to the open one. A field of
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
//      read stops the import the same way, answered as the source's failure.
//  I3. When the header with the new count cannot be written, every appended
//      record is cut off again and the memo file restored, the header is
//      written once more with the old count, and error 2 is answered: the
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
//      such value is tried; when some are refused, the caller is told how
//      many and the first (on the screen, a box asks the user), and either
//      every record is imported with those fields left empty or nothing at
//      all.
//  I7. A stop asked by the progress (Esc on the screen), in the trial or
//      while appending, takes the import back whole: the table and its memo
//      file are cut back to what they held before, the header counts those
//      records, and the outcome is kJobCancelled with nothing appended.
//  I8. A write that failed because the disk is full says so, naming the
//      file (the table or its memo file), instead of a damaged record.
//  I9. When the two tables name different code pages (their marks or
//      .cpg files), text values and memo texts are recoded into the open
//      table's page; one with a character that page lacks is a refusal of
//      I6 (memo texts are tried with the values), never stored as '?'.
//  I10. A new record's flag byte is '*' for a source record flagged deleted
//      and ' ' for every other: a source flag byte that is neither is read
//      as live (StoredFlag), never copied. Such records are counted in the
//      trial, which every import of a table runs, and told with the
//      refusals (I6).
//  The CSV source (import_csv.cpp) keeps I1-I3 and I6-I8 the same way.
#include "transfer/import_job.h"

#include <cstdio>
#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "engine/table_code_page.h"
#include "engine/table_layout.h"
#include "shell/messages.h"
#include "transfer/import_append.h"
#include "transfer/import_csv.h"
#include "transfer/import_values.h"

namespace {

enum Failure : int {
  kNoFailure,
  kTableFailed,   // the open table or its memo file: error 2
  kSourceFailed,  // the source table or its memo file
  kStopped,       // the progress asked to stop
};

bool SameName(const FieldDesc& a, const FieldDesc& b) {
  char left[sizeof a.name + 1] = {}, right[sizeof b.name + 1] = {};
  std::memcpy(left, a.name, sizeof a.name);
  std::memcpy(right, b.name, sizeof b.name);
  return std::strcmp(left, right) == 0;
}

// Everything one import works with.
struct Import {
  const ImportJob& job;
  DbfTable& table;
  DbfTable source;
  uint16_t* match;         // per field of the open table: 1-based source field, 0 none
  uint8_t* copy;           // per field of the open table: its ImportCopy
  FieldDesc** sourceField; // the source's fields by 0-based index
  bool memos;              // some memo field is copied
  bool texts;              // some value is copied as text
  FileRewrite scratch;     // the file each memo text passes through
  ImportRefusals refusals; // the values the open table cannot hold (I6)
  bool sourceMemoUnusable; // the source's memo file is there but cannot be read
  TextRecode recode;       // from the source's code page into the open table's (I9)
  ImportSteps steps;
  bool diskFull;           // kTableFailed because the disk is full (I8)
  bool memoFailed;         // ... on the memo file
};

// Fills the match and copy arrays; answers the number of fields that get data.
int MatchFields(Import& im) {
  const bool bothMemos = im.table.memoFile != kNoFile && (im.source.memoFile != kNoFile || im.sourceMemoUnusable);
  int matched = 0;
  int i = 0;
  for (const FieldDesc* f = im.table.firstField; f; f = f->next, ++i) {
    im.match[i] = 0;
    im.copy[i] = kCopyNone;
    if (IsMemoForm(f->form) && !bothMemos) continue;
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
    // Text of another code page is recoded, never copied as bytes (I9).
    const FieldDesc& g = *im.sourceField[im.match[i] - 1];
    if (im.recode.active && im.copy[i] == kCopyBytes && IsTextForm(g.form))
      im.copy[i] = kCopyText;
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

void Refused(Import& im, uint32_t record, const FieldDesc* f, const char* text) {
  ImportRefusals& r = im.refusals;
  if (r.count++ != 0) return;
  r.record = record;
  r.field = f;
  std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
}

enum RecodedMemoCode : int { kMemoRecoded, kMemoUnfit, kMemoUnread };

// The source's current memo recoded into the open table's page: *memo gets
// the source's text (EngineFree), *recoded (when given) its recoded form
// (EngineFree) and *length its bytes. A memo of no text, or none, is
// recoded as it is.
int RecodedMemo(Import& im, uint8_t** memo, uint8_t** recoded, uint32_t* length = nullptr) {
  *memo = nullptr;
  if (recoded) *recoded = nullptr;
  const uint32_t block = static_cast<uint32_t>(MemoBlockNumber(im.source));
  uint32_t size = 0, blockType = 1;
  if (block == 0) return kMemoRecoded;
  if (ReadMemoText(im.source, block, memo, &size, &blockType) != kMemoDone) return kMemoUnread;
  // A picture's bytes are no text: they go as they are.
  const size_t capacity = blockType == 1 ? RecodedCapacity(size) : size + 1;
  auto* out = static_cast<char*>(EngineAlloc(capacity));
  if (!out) return kMemoUnread;
  long made = static_cast<long>(size);
  if (blockType == 1) made = RecodeText(im.recode, reinterpret_cast<char*>(*memo), size, out, capacity, nullptr);
  else std::memcpy(out, *memo, size);
  if (made < 0 || !recoded) EngineFree(out);
  else *recoded = reinterpret_cast<uint8_t*>(out);
  if (length) *length = made < 0 ? 0 : static_cast<uint32_t>(made);
  return made < 0 ? kMemoUnfit : kMemoRecoded;
}

// The new record in the open table's buffer: the source's deletion flag (I10),
// every field cleared (the flag bytes first, so that the length bits the
// clearing sets stay), then the matched bytes, texts and bits (I4). Memo
// fields keep block 0 until their text is copied. A value the open table
// cannot hold leaves its field empty and is counted (I6); record is the
// source record's number.
void BuildRecord(Import& im, uint32_t record) {
  DbfTable& t = im.table;
  std::memset(t.recordBuffer, ' ', t.header.recordLength);
  t.recordBuffer[0] = StoredFlag(im.source.recordBuffer[0]);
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
      char text[kFieldTextSize];
      if (!CopyValueAsText(t, im.source, im.recode, text)) Refused(im, record, f, text);
    } else if (im.copy[i] == kCopyMemo && im.recode.active) {
      im.source.currentField = &g;
      uint8_t* memo = nullptr;
      if (RecodedMemo(im, &memo, nullptr) == kMemoUnfit) Refused(im, record, f, reinterpret_cast<char*>(memo));
      EngineFree(memo);
    }
    PutBit(t, f->nullByte, f->nullMask, null);
    PutBit(t, f->varByte, f->varMask, BitSet(im.source, g.varByte, g.varMask));
  }
}

// A memo the open table's memo file did not take (I8).
Failure MemoFailed(Import& im) {
  im.diskFull = PlatDiskFull();
  im.memoFailed = true;
  return kTableFailed;
}

// Copies the memo texts of the source record into the open table's memo
// file; the appended record gets their block numbers (written by the memo
// write-back).
Failure CopyMemos(Import& im) {
  int i = 0;
  for (FieldDesc* f = im.table.firstField; f; f = f->next, ++i) {
    if (!IsMemoForm(f->form) || im.match[i] == 0) continue;
    im.source.currentField = im.sourceField[im.match[i] - 1];
    if (im.recode.active) {
      // Recoded in memory (I9); one the page cannot hold was accepted as a
      // refusal and stays empty.
      uint8_t *memo = nullptr, *recoded = nullptr;
      uint32_t length = 0;
      const int code = RecodedMemo(im, &memo, &recoded, &length);
      EngineFree(memo);
      if (code == kMemoUnread) return kSourceFailed;
      im.table.currentField = f;
      const bool stored = code != kMemoRecoded || !recoded || StoreMemo(im.table, recoded, length) == kMemoDone;
      EngineFree(recoded);
      if (!stored) return MemoFailed(im);
      continue;
    }
    const int exported = ExportMemo(im.source, im.scratch.temporary, nullptr);
    if (exported == kMemoNoBlock) continue;
    if (exported != kMemoDone) return kSourceFailed;
    im.table.currentField = f;
    if (ImportMemo(im.table, im.scratch.temporary) != kMemoDone) return MemoFailed(im);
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
    if (ReadRecord(im.source, r) != kRecordOk) {
      failure = kSourceFailed;
      break;
    }
    BuildRecord(im, r);
    if (!AppendNoted(t, im.memos, before, &saved, &im.diskFull)) failure = kTableFailed;
    else if (im.memos) failure = CopyMemos(im);
    if (failure != kNoFailure) break;
    // Complete: nothing of it is taken back.
    ++*appended;
    saved = false;
    if (ImportStep(im.steps)) failure = kStopped;
  }
  if (failure != kNoFailure && failure != kStopped) {
    // I2: nothing of the broken record stays.
    TruncateRecords(t, start + *appended);
    if (saved) RestoreMemoState(t, before);
  }
  return failure;
}

// Counts the source's odd flag bytes (I10) and, when trial, tries every
// value copied as text (I6); answers kSourceFailed when a source record
// cannot be read, kStopped on a stop. The open table's record buffer is used
// for the trial and forgotten afterwards.
Failure Preview(Import& im, bool trial) {
  ImportRefusals& r = im.refusals;
  Failure failure = kNoFailure;
  for (uint32_t n = 1; n <= im.source.header.recordCount && failure == kNoFailure; ++n) {
    if (ReadRecord(im.source, n) != kRecordOk) {
      failure = kSourceFailed;
      break;
    }
    const uint8_t flag = im.source.recordBuffer[0];
    if (flag != StoredFlag(flag) && r.oddFlags++ == 0) r.oddFlagRecord = n;
    if (trial) BuildRecord(im, n);
    if (ImportStep(im.steps)) failure = kStopped;
  }
  im.table.bufferedRecord = 0;
  return failure;
}

// The import proper, once the source is open and its fields are known.
JobOutcome Append(Import& im, ImportNote& note, const JobProgress* progress) {
  FieldDesc* const savedField = im.table.currentField;
  const uint32_t start = im.table.header.recordCount;
  // Values copied as text, and memo texts recoded, are tried first (I6);
  // the flag bytes are counted in the same walk (I10).
  const bool trial = im.texts || (im.memos && im.recode.active);
  BeginImportSteps(im.steps, progress, uint64_t{im.source.header.recordCount} * 2);
  const Failure tried = Preview(im, trial);
  im.table.currentField = savedField;
  if (tried == kStopped) return {kJobCancelled, 0, 0};
  if (tried != kNoFailure) {
    note.sourceMessage = MImportSourceRead;
    return {kJobFailed, 0, 0};
  }
  const ImportRefusals& told = im.refusals;
  if ((told.count != 0 || told.oddFlags != 0) && im.job.acceptRefusals && !im.job.acceptRefusals(im.job.context, told))
    return {kJobCancelled, 0, 0};
  MemoState initial{};
  if (im.memos &&
      (ScratchBegin(im.scratch, im.job.scratchBeside) != kRewriteDone || !SaveMemoState(im.table, initial))) {
    RewriteAbandon(im.scratch);
    return {kJobFailed, kErrRecord, 0};
  }
  uint32_t appended = 0;
  const Failure failure = AppendAll(im, &appended);
  if (failure == kStopped) {
    TakeBackImport(im.table, start, im.memos, initial);
    appended = 0;
  }
  const bool counted = failure == kStopped || ImportCounted(im.table, start, im.memos, initial, &appended);
  if (im.memos) RewriteAbandon(im.scratch);
  im.table.currentField = savedField;

  JobOutcome outcome{failure == kStopped ? kJobCancelled : kJobDone, 0, appended};
  if (failure == kSourceFailed) {
    note.sourceMessage = MImportSourceRead;
    outcome.code = kJobFailed;
  }
  if (failure == kTableFailed || !counted) outcome = {kJobFailed, kErrRecord, appended};
  if (failure == kTableFailed && im.diskFull) {
    note.diskFull = true;
    note.file = im.memoFailed ? im.table.memoPath : im.job.scratchBeside;
  }
  return outcome;
}

}  // namespace

JobOutcome RunImport(DbfTable& table, const ImportJob& job, const JobProgress* progress, ImportNote* note) {
  ImportNote unused;
  ImportNote& n = note ? *note : unused;
  n = ImportNote{};
  if (job.kind == kImportCsv) return RunCsvImport(table, job, progress, n);
  Import im{job, table, DbfTable{}, nullptr, nullptr, nullptr, false, false, FileRewrite{}, ImportRefusals{}, false,
            TextRecode{}, ImportSteps{}, false, false};
  if (OpenFailed(OpenTable(im.source, job.source, 1))) {
    CloseTable(im.source);
    n.sourceMessage = MCannotOpen;
    return {kJobRefused, 0, 0};
  }
  JobOutcome outcome{kJobRefused, 0, 0};
  const uint32_t sourceFields = im.source.fieldCount;
  im.match = static_cast<uint16_t*>(EngineAlloc(sizeof(uint16_t) * (table.fieldCount + 1u)));
  im.copy = static_cast<uint8_t*>(EngineAlloc(table.fieldCount + 1u));
  im.sourceField = static_cast<FieldDesc**>(EngineAlloc(sizeof(FieldDesc*) * (sourceFields + 1u)));
  if (!im.match || !im.copy || !im.sourceField) {
    outcome = {kJobFailed, kErrMemory, 0};
  } else if (im.source.header.recordCount == 0) {
    outcome = {kJobDone, 0, 0};
  } else {
    uint32_t k = 0;
    for (FieldDesc* g = im.source.firstField; g && k < sourceFields; g = g->next) im.sourceField[k++] = g;
    im.source.fieldCount = static_cast<uint16_t>(k);
    const int memo = OpenMemo(im.source, job.source, job.memoList);
    im.sourceMemoUnusable = memo == kMemoUnusable || memo == kMemoOpenNoMemory;
    // The mark is read in the standard layout only, as the screen reads it.
    DbfHeader header = im.source.header;
    if (im.source.layout != kLayoutStandard) header.reservedEnd[0] = 0;
    const NamedCodePage from = FindTableCodePage(job.source, header, PlatOemCodePage(), PlatAnsiCodePage());
    PrepareRecode(&im.recode, from.page, job.tableCodePage);
    if (MatchFields(im) > 0) outcome = Append(im, n, progress);
  }
  EngineFree(im.match);
  EngineFree(im.copy);
  EngineFree(im.sourceField);
  CloseTable(im.source);
  return outcome;
}
