// The writers' shared pieces.
#include "transfer/export_output.h"

#include "engine/field_values.h"
#include "shell/messages.h"

uint32_t ExportValueText(ExportRun& run, FieldDesc* field, char* out) {
  DbfTable& t = run.table;
  t.currentField = field;
  uint32_t length = FieldText(t, out, true);
  if (field == nullptr || !IsTextForm(field->form)) return length;
  // A set length bit: the last byte counts the bytes in use.
  if (field->varMask != 0 && t.nullFlags != nullptr && (t.nullFlags[field->varByte] & field->varMask) &&
      !IsFieldNull(t) && field->length > 0) {
    const uint32_t used = t.recordBuffer[field->offset + field->length - 1];
    if (used < length) {
      out[used] = 0;
      length = used;
    }
  }
  if (run.job.conversion.kind != kConvertNone && !IsFieldNull(t)) ConvertText(run.job.conversion, out);
  return length;
}

void ExportTitleText(const ExportRun& run, const ExportColumn& column, char* out) {
  std::memcpy(out, column.title, kExportTitleMax);
  out[kExportTitleMax] = 0;
  ConvertText(run.job.conversion, out);
}

bool BeginExportStream(ExportRun& run, ExportStream& s) {
  if (const int begun = RewriteBegin(s.rewrite, run.job.target); begun != kRewriteDone) {
    FailExport(run, begun == kRewriteOwnerRefused ? kErrOwnerRefused : kErrExportCreate);
    return false;
  }
  WriterBegin(s.writer, s.rewrite.file);
  if (s.writer.error == kWriterNoMemory) {
    // Out of memory before the first record.
    WriterFinish(s.writer);
    RewriteAbandon(s.rewrite);
    FailExport(run, kErrMemory);
    return false;
  }
  return true;
}

void FinishExportStream(ExportRun& run, ExportStream& s) {
  EndExportWalk(run);
  const bool writeFailed = WriterFinish(s.writer) != kWriterOk;
  if (run.outcome.code == kJobFailed) {
    RewriteAbandon(s.rewrite);
    return;
  }
  if (RewriteCommit(s.rewrite, writeFailed) != kRewriteDone) FailExport(run, kErrExportCreate);
}
