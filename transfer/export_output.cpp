// The writers' shared pieces.
#include "transfer/export_output.h"

#include "shell/messages.h"
#include "transfer/export_values.h"

void ExportTitleText(const ExportRun& run, const ExportColumn& column, char* out) {
  std::memcpy(out, column.title, kExportTitleMax);
  out[kExportTitleMax] = 0;
  ConvertText(run.job.conversion, out);
}

bool KeepCancelledPart(const ExportRun& run) {
  if (run.outcome.count == 0) return false;
  if (run.job.keepPart != nullptr) return run.job.keepPart(run.job.context, run.outcome.count);
  return run.job.keepCancelled;
}

bool BeginExportStream(ExportRun& run, ExportStream& s) {
  if (!BeginValues(run)) return false;
  if (run.job.stream.put) {
    WriterBeginSink(s.writer, run.job.stream);
    if (s.writer.error != kWriterNoMemory) return true;
    WriterFinish(s.writer);
    EndValues(run);
    FailExport(run, kErrMemory);
    return false;
  }
  if (const int begun = RewriteBegin(s.rewrite, run.job.target); begun != kRewriteDone) {
    EndValues(run);
    if (begun == kRewriteOwnerRefused) FailExport(run, kErrOwnerRefused);
    else FailExportFile(run, run.job.target, MCannotOpen);
    return false;
  }
  WriterBegin(s.writer, s.rewrite.file);
  if (s.writer.error == kWriterNoMemory) {
    // Out of memory before the first record.
    WriterFinish(s.writer);
    RewriteAbandon(s.rewrite);
    EndValues(run);
    FailExport(run, kErrMemory);
    return false;
  }
  return true;
}

void FinishExportStream(ExportRun& run, ExportStream& s) {
  EndExportWalk(run);
  EndValues(run);
  const bool written = WriterFinish(s.writer) == kWriterOk;
  if (run.job.stream.put) {
    // A stream has nothing to take back: what went out stays out.
    if (!written && run.outcome.code != kJobFailed) FailExportFile(run, run.job.target, MCannotWrite);
    return;
  }
  if (run.outcome.code == kJobFailed) return RewriteAbandon(s.rewrite);
  if (!written) {
    RewriteAbandon(s.rewrite);
    return FailExportFile(run, run.job.target, WriteFailureMessage(s.writer.diskFull));
  }
  if (run.outcome.code == kJobCancelled && !KeepCancelledPart(run)) return RewriteAbandon(s.rewrite);
  const int committed = RewriteCommit(s.rewrite);
  if (committed != kRewriteDone)
    FailExportFile(run, run.job.target, WriteFailureMessage(committed == kRewriteWriteFailed && PlatDiskFull()));
}
