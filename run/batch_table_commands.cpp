// `tabulor pack` and `tabulor import`: the screen's pack and import jobs
// (pack_job.h, import_job.h, which hold the invariants) run on the table
// opened for writing. Without --from (or with --from -) the CSV rows come
// on standard input: they are kept in a scratch file beside the table
// first (the job reads its source more than once), removed afterwards. Values the table cannot hold refuse an import (told
// on standard error, nothing appended) unless --lossy takes them as empty;
// a stop by SIGINT takes an import back whole and leaves a pack's table as
// it was. The table's kept index files follow both, as on the screen (a
// change they cannot follow is refused first); --memo compacts the memo
// file with the pack.
#include <cstdio>
#include <cstring>

#include "engine/file_rewrite.h"
#include "run/batch_run.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/import.h"
#include "transfer/pack_job.h"

namespace {

constexpr uint32_t kStandardInputChunk = 1u << 20;

bool AcceptRefusals(void* context, const ImportRefusals& r) {
  const auto& o = *static_cast<const BatchOptions*>(context);
  if (o.lossy) return true;
  char name[sizeof r.field->name + 1] = {};
  std::memcpy(name, r.field->name, sizeof r.field->name);
  BatchError(Msg(MBatchRefusals), r.count, r.record, name, r.text);
  return false;
}

// The CSV options as the job's.
int CsvChoices(const BatchOptions& o, ImportJob& job) {
  if (o.separator) {
    const char* text = o.separator;
    const char separator = std::strcmp(text, "tab") == 0 ? '\t' : text[1] == 0 ? text[0] : 0;
    if (separator == 0 || !std::strchr(",;\t", separator)) {
      BatchError(Msg(MBatchBadSeparator), text);
      return kBatchRefused;
    }
    job.separator = static_cast<uint8_t>(separator);
  }
  if (o.encoding) {
    if (std::strcmp(o.encoding, "utf-8") == 0) job.encoding = kCsvUtf8;
    else if (std::strcmp(o.encoding, "table") == 0) job.encoding = kCsvAsStored;
    else {
      BatchError(Msg(MBatchBadEncoding), o.encoding);
      return kBatchRefused;
    }
  }
  return kBatchDone;
}

// Standard input into the scratch file r beside the table; false (said)
// when it cannot be kept.
bool KeepStandardInput(Browser& b, FileRewrite& r) {
  if (ScratchBegin(r, b.fileName) != kRewriteDone) {
    ReportError(b, kErrExportCreate);
    return false;
  }
  const PlatFile file = PlatFileOpen(r.temporary, kFileWrite | kShareRead);
  char* chunk = static_cast<char*>(RunAlloc(kStandardInputChunk));
  bool kept = file != kNoFile && chunk != nullptr;
  for (size_t got; kept && (got = std::fread(chunk, 1, kStandardInputChunk, stdin)) != 0;) {
    uint32_t done = 0;
    kept = PlatFileWrite(file, chunk, static_cast<uint32_t>(got), &done) && done == got;
  }
  kept = kept && !std::ferror(stdin);
  RunFree(chunk);
  if (file != kNoFile) PlatFileClose(file);
  if (!kept) {
    ReportFileLine(b, r.temporary, Msg(PlatDiskFull() ? MDiskFull : MCannotWrite));
    RewriteAbandon(r);
  }
  return kept;
}

}  // namespace

int BatchPack(Browser& b, const BatchOptions& o) {
  if (!BatchOpenTable(b, o, true)) return kBatchRefused;
  // The kept index files are written again with the table, as on the screen.
  IndexChoice choice;
  SuspendBrowseIndexes(b, &choice);
  const PackJob job{b.fileName, 0, loadedMemoList, b.indexes ? &b.indexes->set : nullptr, o.memo};
  const JobProgress progress = BatchJobProgress(o);
  PackResult result;
  const JobOutcome outcome = RunPack(b.table, job, &progress, &result);
  if (result.tableClosed) CloseBrowseIndexes(b);
  else ReopenBrowseIndexes(b, choice);
  int status = BatchStatusOf(outcome);
  if (outcome.error == MPackMemoUnread) {
    char field[sizeof result.unreadField->name + 1] = {};
    if (result.unreadField) std::memcpy(field, result.unreadField->name, sizeof result.unreadField->name);
    BatchError(Msg(MPackMemoUnread), static_cast<unsigned>(result.unreadRecord), field);
  } else if (outcome.error != 0) {
    ReportError(b, outcome.error);
  }
  if (result.pairPending) ReportTableMessage(b, MPairLeft);
  if (result.indexesLeft != 0) {
    // The table is packed, but an index file holds the old record numbers.
    char name[kPathMax];
    BatchError(Msg(MPackIndexFailed), ShownFileName(result.firstLeft, name, sizeof name));
    status = kBatchFailed;
  }
  if (status == kBatchInterrupted) BatchError(Msg(MBatchInterrupted), b.fileName);
  return status;
}

int BatchImport(Browser& b, const BatchOptions& o) {
  if (!BatchOpenTable(b, o, true)) return kBatchRefused;
  const bool standardInput = !o.from || std::strcmp(o.from, "-") == 0;
  FileRewrite scratch{};
  if (standardInput && !KeepStandardInput(b, scratch)) return kBatchFailed;
  const char* source = standardInput ? scratch.temporary : o.from;
  ImportJob job;
  TableCharset charset;
  FillImportJob(b, source, standardInput || IsCsvName(o.from), job, charset);
  job.acceptRefusals = AcceptRefusals;
  job.context = const_cast<BatchOptions*>(&o);
  int status = CsvChoices(o, job);
  if (status != kBatchDone) {
    if (standardInput) RewriteAbandon(scratch);
    return status;
  }
  const JobProgress progress = BatchJobProgress(o);
  ImportNote note;
  const JobOutcome outcome = RunImport(b.table, job, &progress, &note);
  if (standardInput) RewriteAbandon(scratch);
  status = BatchStatusOf(outcome);
  ReportImportFailure(b, standardInput ? "-" : o.from, outcome, note);
  if (status == kBatchInterrupted) BatchError(Msg(MBatchInterrupted), b.fileName);
  return status;
}
