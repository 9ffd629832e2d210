// The writers' shared pieces.
#include "transfer/export_output.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "shell/answers.h"
#include "commands/report_error.h"
#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "transfer/export_walk.h"

void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]) {
  static const char* const kExtensions[] = {".txt", ".htm", ".dbf"};
  const char* extension = b.exportFormat < 3 ? kExtensions[b.exportFormat] : "";
  std::snprintf(out, sizeof out, "%.*s%s", kPathMax - 1, b.exportName, extension);
}

ExportColumn* ShownExportColumns(const Browser& b, uint32_t* count) {
  *count = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) ++*count;
  if (*count == 0) return nullptr;
  auto* columns = static_cast<ExportColumn*>(RunAlloc(sizeof(ExportColumn) * *count));
  if (!columns) return nullptr;
  uint32_t i = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next, ++i)
    columns[i] = {c, c->fieldIndex >= 0 ? FieldAt(b.table, static_cast<uint32_t>(c->fieldIndex)) : nullptr};
  return columns;
}

bool ExportIsWindows(const Browser& b) {
  return b.exportConversion == 1 || (b.exportConversion == 0 && (b.flags & TableCodePage));
}

void ConvertExportText(const Browser& b, char* text) {
  if (b.exportConversion == 1) FromDisplay(b, text, nullptr);
  else if (b.exportConversion == 2) ToDisplay(b, text, nullptr);
}

uint32_t ExportValueText(Browser& b, FieldDesc* field, char* out) {
  DbfTable& t = b.table;
  t.currentField = field;
  uint32_t length = FieldText(t, out, true);
  if (field == nullptr || !(field->type == 'C' || field->type == 'V' || field->type == 'Q')) return length;
  // A set length bit: the last byte counts the bytes in use.
  if (field->varMask != 0 && t.nullFlags != nullptr && (t.nullFlags[field->varByte] & field->varMask) &&
      !IsFieldNull(t) && field->length > 0) {
    const uint32_t used = t.recordBuffer[field->offset + field->length - 1];
    if (used < length) {
      out[used] = 0;
      length = used;
    }
  }
  if (b.exportConversion != 0 && !IsFieldNull(t)) ConvertExportText(b, out);
  return length;
}

void ExportTitleText(const Browser& b, const ColumnDesc& column, char* out) {
  std::memcpy(out, column.title, kColumnTitleMax);
  out[kColumnTitleMax] = 0;
  ConvertExportText(b, out);
}

void UseExportMasks(Browser& b) {
  b.table.dateMask = compiledMasks[kMaskDateExport];
  b.table.dateTimeMask = compiledMasks[kMaskDateTimeExport];
}

void UseViewMasks(Browser& b) {
  b.table.dateMask = compiledMasks[kMaskDateView];
  b.table.dateTimeMask = compiledMasks[kMaskDateTimeView];
}

bool BeginExportStream(Browser& b, ExportStream& s) {
  char target[kRewritePathMax];
  ExportTargetPath(b, target);
  if (const int begun = RewriteBegin(s.rewrite, target); begun != kRewriteDone) {
    EndExportWalk(b);
    ReportError(b, begun == kRewriteOwnerRefused ? kErrOwnerRefused : kErrExportCreate);
    return false;
  }
  WriterBegin(s.writer, s.rewrite.file);
  if (s.writer.error != kWriterNoMemory) s.columns = ShownExportColumns(b, &s.count);
  if (s.writer.error == kWriterNoMemory || (s.count != 0 && !s.columns)) {
    // Out of memory before the first record.
    WriterFinish(s.writer);
    RewriteAbandon(s.rewrite);
    EndExportWalk(b);
    ReportError(b, kErrMemory);
    return false;
  }
  UseExportMasks(b);
  return true;
}

int FinishExportStream(Browser& b, ExportStream& s) {
  RunFree(s.columns);
  s.columns = nullptr;
  EndExportWalk(b);
  UseViewMasks(b);
  const bool writeFailed = WriterFinish(s.writer) != kWriterOk;
  if (b.exportStatus > kExportFailed) {
    RewriteAbandon(s.rewrite);
    return 1;
  }
  if (RewriteCommit(s.rewrite, writeFailed) != kRewriteDone) {
    ReportError(b, kErrExportCreate);
    return 1;
  }
  return 0;
}
