// The DBF writer: a new table with one field per column of the job (the
// null-flags field left out), named by the column titles, and the records of
// the walk copied field by field with their null and length bits, the text
// of C, V and Q fields converted as the job says. The new table keeps the open
// table's layout, or, with "standard layout" chosen for a table in this
// system's own layout, takes the standard one (export_dbf_fields.cpp). The
// memos of the copied records go into a new memo file beside the new table,
// named by the target's name and the extension its version calls for
// (.dbt for dBase III and IV, .fpt for FoxPro), in that version's kind.
//
// Invariants (the export tests cite them):
//  D1. The new table is created at the rewrite's temporary name beside the
//      target and replaces the target only when its records, its header with
//      the final record count and the flush all succeeded (R1-R5); on any
//      failure, and after a failed walk, the target is as it was and the
//      temporary file is gone. A file that cannot be made or written is
//      named in the note (the table or the memo file), a full disk as such.
//  D2. A stop leaves the old pair as it was, unless the job keeps the part
//      written: then the table is completed with the records copied so far
//      and replaces the target (with its memo file, D6-D8).
//  D3. Field names are unique (letter case aside), never empty and at most
//      10 characters, and hold no control byte: an empty title takes the
//      field's own name, a repeated one a number at its end, a control byte
//      becomes '_'; "_NullFlags" is never taken by a column.
//  D4. Each copied value keeps its null state and length bit at the bit
//      positions of the new table, which has its own _NullFlags field when
//      any field needs one.
//  D5. A header or record that would pass 65,535 bytes is refused (error 3)
//      before anything is written; so is a field the chosen layout or
//      version cannot hold (a refused plan), and memo fields for a version
//      without a memo file.
//  D6. When memo fields are copied, the memo file is written like the table:
//      a fresh file at its own temporary name beside its target, each memo
//      appended by the memo writer (W1-W3); each record is written with the
//      new block numbers in its fields' own form, and a field without a memo
//      keeps "no memo". A memo that cannot be read or held (a dBase III memo
//      with 0x1A, or a field too short for its new block number) and a B
//      value that is no time fail the export, as D1 says.
//  D7. No target changes before both new files are complete, flushed and
//      closed; a failure up to then leaves the old pair as it was, with no
//      temporary file.
//  D8. The memo file replaces its target first and the table last (the
//      table's replace is the moment the export takes effect), under the
//      engine's commit record (engine/pair_commit.h). A copy of an old memo
//      file is kept first; if the table's replace fails, the copy goes back,
//      and the old pair stands byte for byte. Only if that fails too (renames
//      failing from the table's on) does the old table stand beside the new
//      memo file, with the record, the new table and the copy of the old
//      memo file, which the note names, until the next open or export
//      completes the pair.
//  D9. A crash at any moment leaves under the target names the old pair, the
//      old table beside the complete new memo file under the commit record
//      (between the replaces; the next open of the table, or the next export
//      to it, completes it), or the complete new pair; never a partial file
//      under a target name. An export first recovers a record of an earlier
//      one to its name.
//  D10. An export without memo fields writes no memo file and leaves a file
//      of the memo name alone.
//  D11. The new table's mark names the code page of the text written (the
//      job's dbfCodePage; the open table's own mark when it names none),
//      memo texts are converted as the fields are, and a .cpg beside the new
//      table names the page when the open table had one or the page is
//      UTF-8; it is written only once the new pair stands.
//  D12. Each record's flag byte is '*' for a record flagged deleted and ' '
//      for every other: a flag byte that is neither reads as live (as the
//      skipping of deleted records reads it) and is written so.
#include <cstdio>
#include <cstring>

#include "engine/buffered_writer.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/pair_commit.h"
#include "engine/table_code_page.h"
#include "engine/table_create.h"
#include "engine/text_recode.h"
#include "shell/messages.h"
#include "transfer/export_dbf_fields.h"
#include "transfer/export_output.h"
#include "transfer/export_pair.h"

namespace {

constexpr uint16_t kFoxBlockSize = 64;
constexpr uint16_t kDbtBlockSize = 512;

// One export's state.
struct DbfExport {
  DbfTable out;
  DbfExportPlan plan;
  PairRewrite files;
  int memoKind;  // MemoKind of the new table's version, -1 for none
};

// The memo file beside target: its extension replaced by the kind's.
void MemoTargetPath(const char* target, int kind, char (&out)[kRewritePathMax]) {
  std::snprintf(out, sizeof out, "%s", target);
  char* dot = std::strrchr(out, '.');
  if (dot) *dot = 0;
  std::strncat(out, kind == kMemoFoxPro ? ".fpt" : ".dbt", sizeof out - std::strlen(out) - 1);
}

// The block size of the new memo file: the open table's when the kinds are
// the same, else the usual one of the kind.
uint16_t NewBlockSize(const DbfTable& in, int kind) {
  if (in.memoFile != kNoFile && in.memoKind == kind && MemoBlockSizeUsable(in.memoKind, in.memoBlockSize))
    return in.memoBlockSize;
  return kind == kMemoFoxPro ? kFoxBlockSize : kDbtBlockSize;
}

bool IsOpenTableFile(const DbfTable& t, const char* path) {
  return PlatIsSameFile(t.file, path) || (t.memoFile != kNoFile && PlatIsSameFile(t.memoFile, path));
}

void Release(ExportRun& run, DbfExport& x) {
  EndExportWalk(run);
  CloseTable(x.out);
  FreePlan(x.plan);
}

// Drops the new files; the outcome says why.
void Abandon(ExportRun& run, DbfExport& x) {
  Release(run, x);
  PairAbandon(x.files);
}

void Abandon(ExportRun& run, DbfExport& x, int error, int code = kJobFailed) {
  FailExport(run, error, code);
  Abandon(run, x);
}

// A memo whose text is converted as the fields are (D11): read whole,
// converted, stored in the new memo file, which gives the field its number.
// A picture block goes as it is.
int CopyConvertedMemo(ExportRun& run, DbfExport& x, const CopiedField& f, uint32_t block) {
  uint8_t* text = nullptr;
  uint32_t length = 0, blockType = 1;
  const int read = ReadMemoText(run.table, block, &text, &length, &blockType);
  if (read == kMemoNoMemory) return kErrMemory;
  if (read != kMemoDone) return MExportMemoUnread;
  uint32_t copied = 0;
  int code;
  if (blockType == 1) {
    ConvertSpan(run.job.conversion, reinterpret_cast<char*>(text), length);
    code = AppendMemoText(x.out, text, length, &copied);
  } else {
    code = CopyMemoFrom(x.out, run.table, block, &copied);
  }
  EngineFree(text);
  x.out.currentField = const_cast<FieldDesc*>(f.target);
  if (code == kMemoDone && !FieldHoldsBlockNumber(x.out, copied)) return MExportMemoNumber;
  if (code == kMemoDone) SetMemoBlockNumber(x.out, copied);
  if (code == kMemoHoldsEndByte) return MExportMemoEndByte;
  if (code == kMemoNoMemory) return kErrMemory;
  return code == kMemoDone ? 0 : kErrExportWrite;
}

// Gives the record's memo fields their new memos; answers 0, a message
// number (the field in *failed), kErrExportWrite (the memo file, *diskFull
// telling why) or kErrMemory.
int CopyMemos(ExportRun& run, DbfExport& x, const FieldDesc** failed, bool* diskFull) {
  DbfTable& in = run.table;
  for (uint32_t i = 0; i < x.plan.count; ++i) {
    const CopiedField& f = x.plan.fields[i];
    if (f.how != kCopyMemo) continue;
    in.currentField = const_cast<FieldDesc*>(f.source);
    const int64_t number = MemoBlockNumber(in);
    *failed = f.source;
    // A number no memo file of 32-bit blocks reaches points to no memo.
    if (number < 0 || number > UINT32_MAX) return MExportMemoUnread;
    const uint32_t block = static_cast<uint32_t>(number);
    uint32_t copied = 0;
    if (block != 0 && run.job.conversion.kind != kConvertNone) {
      const int code = CopyConvertedMemo(run, x, f, block);
      if (code == kErrExportWrite) *diskFull = PlatDiskFull();
      if (code != 0) return code;
      continue;
    }
    const int code = block == 0 ? kMemoDone : CopyMemoFrom(x.out, in, block, &copied);
    if (code == kMemoHoldsEndByte) return MExportMemoEndByte;
    if (code == kMemoSourceBad) return MExportMemoUnread;
    if (code == kMemoNoMemory) return kErrMemory;
    if (code != kMemoDone) {
      *diskFull = PlatDiskFull();
      return kErrExportWrite;
    }
    x.out.currentField = const_cast<FieldDesc*>(f.target);
    if (!FieldHoldsBlockNumber(x.out, copied)) return MExportMemoNumber;
    SetMemoBlockNumber(x.out, copied);
  }
  return 0;
}

// The files dropped after a file of the pair failed (message MCannotOpen,
// MCannotWrite or MDiskFull).
void AbandonFile(ExportRun& run, DbfExport& x, const char* path, int message) {
  FailExportFile(run, path, message);
  Abandon(run, x);
}

// A failure of CopyRecordValues or CopyMemos: the files dropped.
void AbandonRecord(ExportRun& run, DbfExport& x, int code, const FieldDesc* field, bool diskFull) {
  if (code == kErrExportWrite) return AbandonFile(run, x, x.files.memo.target, WriteFailureMessage(diskFull));
  if (code == kErrMemory) return Abandon(run, x, code);
  FailExportLine(run, code, run.position, field->name);
  Abandon(run, x);
}

// The rewrite of one file of the pair begun; false (the files dropped, the
// outcome saying why) when it cannot be.
bool BeginFile(ExportRun& run, DbfExport& x, FileRewrite& file, const char* target) {
  const int begun = RewriteBegin(file, target, false);
  if (begun == kRewriteDone) return true;
  if (begun == kRewriteOwnerRefused) Abandon(run, x, kErrOwnerRefused);
  else AbandonFile(run, x, target, MCannotOpen);
  return false;
}

// Creates both new files at their temporary names; false (the files
// dropped, the outcome saying why) when they cannot be made.
bool CreateFiles(ExportRun& run, DbfExport& x) {
  const DbfTable& in = run.table;
  const ExportJob& job = run.job;
  std::memcpy(x.out.header.reserved, in.header.reserved, sizeof x.out.header.reserved);
  // A standard table names its code page: the new one names the page of the
  // text written (D11).
  if (x.plan.standard)
    x.out.header.reservedEnd[0] = job.dbfCodePage != 0 ? PlatMarkOfCodePage(job.dbfCodePage) : in.header.reservedEnd[0];
  const int created = CreateTable(x.out, x.files.table.temporary, x.plan.version, nullptr);
  if (created == kCreateBadFields || created == kCreateNoMemory) {
    Abandon(run, x, created == kCreateBadFields ? kErrWrite : kErrMemory);
    return false;
  }
  if (created != kCreateDone) {
    AbandonFile(run, x, x.files.table.target, PlatDiskFull() ? MDiskFull : MCannotOpen);
    return false;
  }
  if (!x.files.withMemo) return true;
  const uint16_t kind = static_cast<uint16_t>(x.memoKind);
  if (CreateMemoFile(x.out, x.files.memo.temporary, kind, NewBlockSize(in, kind)) == kMemoDone) return true;
  AbandonFile(run, x, x.files.memo.target, PlatDiskFull() ? MDiskFull : MCannotOpen);
  return false;
}

// The new pair in place of the old one; the outcome says when it is not.
void PlaceFiles(ExportRun& run, DbfExport& x) {
  const int placed = PairCommit(x.files);
  if (placed == kPairDone) return;
  if (placed != kPairMixed || x.files.kept[0] == 0)
    return FailExportFile(run, x.files.table.target, WriteFailureMessage(PlatDiskFull()));
  const char* name = x.files.kept;
  for (const char* p = x.files.kept; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  FailExportLine(run, MExportMemoMixed, 0, nullptr);
  if (run.note) std::snprintf(run.note->name, sizeof run.note->name, "%s", name);
}

}  // namespace

void WriteDbfExport(ExportRun& run) {
  DbfExport x{};
  x.files.table.file = x.files.memo.file = kNoFile;
  const char* target = run.job.target;
  if (!PlanDbfExport(run, x.out, x.plan)) return Abandon(run, x, kErrMemory);
  if (x.plan.refusal != 0) {
    FailExportLine(run, x.plan.refusal, 0, x.plan.refusedField, kJobRefused);
    return Abandon(run, x);
  }
  x.memoKind = MemoKindFor(x.plan.version, run.table);
  x.files.withMemo = x.plan.memoFields;
  if (x.plan.memoFields && x.memoKind < 0) {
    FailExportLine(run, MExportNoMemoVersion, 0, nullptr, kJobRefused);
    if (run.note) run.note->version = x.plan.version;
    return Abandon(run, x);
  }
  char memoTarget[kRewritePathMax] = "";
  if (x.files.withMemo) {
    MemoTargetPath(target, x.memoKind, memoTarget);
    if (IsOpenTableFile(run.table, memoTarget)) return Abandon(run, x, kErrExportIsTable, kJobRefused);
  }
  // An earlier export to this name that was cut off between its replaces
  // is completed (or rolled back) first; the note says which.
  const int recovery = RecoverPair(target);
  if (run.note) run.note->recovery = recovery;
  if (!BeginFile(run, x, x.files.table, target)) return;
  if (x.files.withMemo && !BeginFile(run, x, x.files.memo, memoTarget)) return;
  if (!CreateFiles(run, x)) return;
  if (!PlanCopySpans(x.plan)) return Abandon(run, x, kErrMemory);

  DbfTable& out = x.out;
  BufferedWriter w;
  WriterBegin(w, out.file);
  if (!PlatFileSeek(out.file, out.header.headerLength, kSeekBegin, nullptr)) w.error = kWriterFailed;
  int failure = 0;
  bool memoFull = false;
  const FieldDesc* failed = nullptr;
  if (!run.job.structureOnly) {
    while (w.error == kWriterOk && run.next(run) == 1) {
      failure = CopyRecordValues(run, out, x.plan, &failed);
      if (failure == 0 && x.plan.memoFields) failure = CopyMemos(run, x, &failed, &memoFull);
      if (failure != 0) break;
      WriterPut(w, out.recordBuffer, out.header.recordLength);
      ++out.header.recordCount;
      out.headerChanged |= kHeaderCountChanged;
    }
  }
  const bool written = WriterFinish(w) == kWriterOk;
  if (run.outcome.code == kJobFailed) return Abandon(run, x);
  if (failure != 0) return AbandonRecord(run, x, failure, failed, memoFull);
  if (!written) return AbandonFile(run, x, target, WriteFailureMessage(w.diskFull));
  if (run.outcome.code == kJobCancelled && !KeepCancelledPart(run)) return Abandon(run, x);
  FlushHeader(out);
  if (out.headerChanged != 0 || !PlatFileFlush(out.file))
    return AbandonFile(run, x, target, WriteFailureMessage(PlatDiskFull()));
  if (out.memoFile != kNoFile && !PlatFileFlush(out.memoFile))
    return AbandonFile(run, x, memoTarget, WriteFailureMessage(PlatDiskFull()));
  Release(run, x);
  PlaceFiles(run, x);
  const int page = run.job.dbfCodePage;
  const bool named = page != 0 && (run.job.dbfCodePageFile || page == kPlatUtf8CodePage);
  if (run.outcome.code == kJobFailed || !named || WriteCodePageFile(target, page)) return;
  // The pair stands; the box names the code page file that could not be written.
  char cpg[kRewritePathMax];
  if (!CodePageFilePath(target, cpg, sizeof cpg)) return FailExport(run, kErrExportWrite);
  FailExportFile(run, cpg, WriteFailureMessage(PlatDiskFull()));
}
