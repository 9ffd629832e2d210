// The DBF writer: a new table with one field per shown column (the null-flags
// field left out), named by the column titles, and the records of the walk
// copied field by field with their null and length bits, the text of C, V
// and Q fields converted as the dialog chose. The new table keeps the open
// table's layout, or, with "standard layout" chosen for a table in this
// system's own layout, takes the standard one (export_dbf_fields.cpp). The
// memos of the copied records go into a new memo file beside the new table,
// named by the export's name and the extension its version calls for
// (.dbt for dBase III and IV, .fpt for FoxPro), in that version's kind.
//
// Invariants (the export tests cite them):
//  D1. The new table is created at the rewrite's temporary name beside the
//      target and replaces the target only when its records, its header with
//      the final record count and the flush all succeeded (R1-R5); on any
//      failure, and after a failed walk, the target is as it was and the
//      temporary file is gone.
//  D2. Esc keeps the records copied so far: the table is completed with its
//      count and replaces the target (with its memo file, D6-D8).
//  D3. Field names are unique (letter case aside), never empty and at most
//      10 characters: an empty title takes the field's own name, a repeated
//      one a number at its end; "_NullFlags" is never taken by a column.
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
//      with 0x1A) and a B value that is no time fail the export, as D1 says.
//  D7. No target changes before both new files are complete, flushed and
//      closed; a failure up to then leaves the old pair as it was, with no
//      temporary file.
//  D8. The memo file replaces its target first and the table last (the
//      table's replace is the moment the export takes effect). A copy of an
//      old memo file is kept first; if the table's replace fails, the copy
//      goes back, and the old pair stands byte for byte. Only if that replace
//      fails too (replaces failing from the table's on: a rename or a flush)
//      does the old table stand beside the new memo file; the copy of the
//      old memo file then stays, and the box names it (export_pair.h).
//  D9. A crash at any moment leaves under the target names the old pair, the
//      old table beside the complete new memo file (between the replaces),
//      or the complete new pair; never a partial file under a target name.
//  D10. An export without memo fields writes no memo file and leaves a file
//      of the memo name alone.
#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/buffered_writer.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/table_create.h"
#include "shell/host_calls.h"
#include "transfer/export.h"
#include "transfer/export_dbf_fields.h"
#include "transfer/export_output.h"
#include "transfer/export_pair.h"
#include "transfer/export_walk.h"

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

bool IsOpenTableFile(const Browser& b, const char* path) {
  return PlatIsSameFile(b.table.file, path) || (b.table.memoFile != kNoFile && PlatIsSameFile(b.table.memoFile, path));
}

// A message of the export box: its number formatted with the record and
// the field name, as the text asks for them.
void ReportLine(Browser& b, int message, uint32_t record, const char* field) {
  char line[256];
  const char* format = Msg(message);
  if (message == MExportBadTime || message == MExportMemoEndByte || message == MExportMemoUnread)
    std::snprintf(line, sizeof line, format, static_cast<unsigned>(record), field);
  else
    std::snprintf(line, sizeof line, format, field);
  ReportExportLine(b, line);
}

void Release(Browser& b, DbfExport& x) {
  EndExportWalk(b);
  UseViewMasks(b);
  CloseTable(x.out);
  FreePlan(x.plan);
}

// Drops the new files; answers the writer's 1.
int Abandon(Browser& b, DbfExport& x, int error) {
  Release(b, x);
  PairAbandon(x.files);
  if (error != 0) ReportError(b, error);
  return 1;
}

// Gives the record's memo fields their new memos; answers 0, a message
// number (the field in *failed) or kErrExportWrite / kErrMemory.
int CopyMemos(Browser& b, DbfExport& x, const FieldDesc** failed) {
  for (uint32_t i = 0; i < x.plan.count; ++i) {
    const CopiedField& f = x.plan.fields[i];
    if (f.how != kCopyMemo) continue;
    b.table.currentField = const_cast<FieldDesc*>(f.source);
    const uint32_t block = static_cast<uint32_t>(MemoBlockNumber(b.table));
    uint32_t copied = 0;
    const int code = block == 0 ? kMemoDone : CopyMemoFrom(x.out, b.table, block, &copied);
    *failed = f.source;
    if (code == kMemoHoldsEndByte) return MExportMemoEndByte;
    if (code == kMemoSourceBad) return MExportMemoUnread;
    if (code == kMemoNoMemory) return kErrMemory;
    if (code != kMemoDone) return kErrExportWrite;
    x.out.currentField = const_cast<FieldDesc*>(f.target);
    SetMemoBlockNumber(x.out, copied);
  }
  return 0;
}

// Reports a failure of CopyRecordValues or CopyMemos and drops the files.
int AbandonRecord(Browser& b, DbfExport& x, int code, const FieldDesc* field) {
  if (code == kErrExportWrite || code == kErrMemory) return Abandon(b, x, code);
  ReportLine(b, code, b.exportPosition, field->name);
  return Abandon(b, x, 0);
}

// Creates both new files at their temporary names; answers 0 or an error.
int CreateFiles(Browser& b, DbfExport& x) {
  std::memcpy(x.out.header.reserved, b.table.header.reserved, sizeof x.out.header.reserved);
  // A standard table names its code page; the new one names the same.
  if (x.plan.standard) x.out.header.reservedEnd[0] = b.table.header.reservedEnd[0];
  const int created = CreateTable(x.out, x.files.table.temporary, x.plan.version, nullptr);
  if (created != kCreateDone)
    return created == kCreateBadFields ? kErrWrite : created == kCreateNoMemory ? kErrMemory : kErrOpen;
  if (!x.files.withMemo) return 0;
  const uint16_t kind = static_cast<uint16_t>(x.memoKind);
  const int memo = CreateMemoFile(x.out, x.files.memo.temporary, kind, NewBlockSize(b.table, kind));
  return memo == kMemoDone ? 0 : kErrOpen;
}

}  // namespace

int ExportDbf(Browser& b) {
  DbfExport x{};
  x.files.table.file = x.files.memo.file = kNoFile;
  char target[kRewritePathMax];
  ExportTargetPath(b, target);
  UseExportMasks(b);
  if (!PlanDbfExport(b, x.out, x.plan)) return Abandon(b, x, kErrMemory);
  if (x.plan.refusal != 0) {
    ReportLine(b, x.plan.refusal, 0, x.plan.refusedField);
    return Abandon(b, x, 0);
  }
  x.memoKind = MemoKindFor(x.plan.version, b.table);
  x.files.withMemo = x.plan.memoFields;
  if (x.plan.memoFields && x.memoKind < 0) {
    char line[256];
    std::snprintf(line, sizeof line, Msg(MExportNoMemoVersion), static_cast<unsigned>(x.plan.version));
    ReportExportLine(b, line);
    return Abandon(b, x, 0);
  }
  char memoTarget[kRewritePathMax] = "";
  if (x.files.withMemo) {
    MemoTargetPath(target, x.memoKind, memoTarget);
    if (IsOpenTableFile(b, memoTarget)) return Abandon(b, x, kErrExportIsTable);
  }
  if (RewriteBegin(x.files.table, target, false) != kRewriteDone ||
      (x.files.withMemo && RewriteBegin(x.files.memo, memoTarget, false) != kRewriteDone))
    return Abandon(b, x, kErrOpen);
  if (const int error = CreateFiles(b, x)) return Abandon(b, x, error);
  if (!PlanCopySpans(x.plan)) return Abandon(b, x, kErrMemory);

  DbfTable& out = x.out;
  BufferedWriter w;
  WriterBegin(w, out.file);
  if (!PlatFileSeek(out.file, out.header.headerLength, kSeekBegin, nullptr)) w.error = kWriterFailed;
  int failure = 0;
  const FieldDesc* failed = nullptr;
  if (!(b.flags & ExportStructureOnly)) {
    while (w.error == kWriterOk && b.nextExportRecord(b) == 1) {
      failure = CopyRecordValues(b, out, x.plan, &failed);
      if (failure == 0 && x.plan.memoFields) failure = CopyMemos(b, x, &failed);
      if (failure != 0) break;
      WriterPut(w, out.recordBuffer, out.header.recordLength);
      ++out.header.recordCount;
      out.headerChanged |= kHeaderCountChanged;
    }
  }
  const bool written = WriterFinish(w) == kWriterOk;
  if (b.exportStatus > kExportFailed) return Abandon(b, x, 0);
  if (failure != 0) return AbandonRecord(b, x, failure, failed);
  if (!written) return Abandon(b, x, kErrExportWrite);
  FlushHeader(out);
  if (out.headerChanged != 0 || !PlatFileFlush(out.file) ||
      (out.memoFile != kNoFile && !PlatFileFlush(out.memoFile)))
    return Abandon(b, x, kErrExportWrite);
  Release(b, x);
  const int placed = PairCommit(x.files);
  if (placed == kPairDone) return 0;
  if (placed == kPairMixed && x.files.kept[0] != 0) {
    const char* name = x.files.kept;
    for (const char* p = x.files.kept; *p; ++p)
      if (*p == '/' || *p == '\\') name = p + 1;
    char line[256];
    std::snprintf(line, sizeof line, Msg(MExportMemoMixed), name);
    ReportExportLine(b, line);
  } else {
    ReportError(b, kErrExportWrite);
  }
  return 1;
}
