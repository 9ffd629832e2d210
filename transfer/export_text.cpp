// The text writer: one line per record, one piece per column of the job,
// padded into fixed-width columns or trimmed and joined by a separator byte,
// lines ended by CR LF, optionally a line of column titles first.
//
// Invariants (the export tests cite them):
//  T1. The target is only ever replaced by a complete file: the text goes to
//      a temporary file beside it through the file rewrite (R1-R5), which
//      replaces the target after every write and the flush succeeded.
//  T2. A failed write, flush or replace, and a walk that failed, leave the
//      target as it was and no temporary file; the export answers the
//      failure (error 21, or the walk's own error), not a finished export.
//  T3. A stop (Esc on the screen) keeps what was written: the lines of the
//      records handed out so far, each complete, replace the target.
//  T4. Every line has the job's columns in their order; the separator
//      stands only between two pieces; a fixed-width piece is exactly its
//      width (at most 1031) except D and T values wider than it.
#include <cstring>

#include "engine/date_text.h"
#include "engine/field_values.h"
#include "transfer/export_output.h"

namespace {

constexpr int kPieceMax = 1031;

int ColumnWidth(const ExportColumn& c) {
  const int w = c.width - 1;
  return w < 0 ? 0 : w > kPieceMax ? kPieceMax : w;
}

// Blanks off both ends.
const char* Trimmed(const char* text, uint32_t* length) {
  uint32_t n = *length;
  while (n > 0 && *text == ' ') ++text, --n;
  while (n > 0 && text[n - 1] == ' ') --n;
  *length = n;
  return text;
}

void PutPadded(BufferedWriter& w, const char* text, uint32_t length, int width) {
  const uint32_t shown = length < static_cast<uint32_t>(width) ? length : static_cast<uint32_t>(width);
  Put(w, text, shown);
  PutFill(w, ' ', static_cast<uint32_t>(width) - shown);
}

void PutPiece(BufferedWriter& w, const char* text, uint32_t length, bool fixed, int width, bool right) {
  if (!fixed) {
    text = Trimmed(text, &length);
    Put(w, text, length);
  } else if (right) {
    if (length > static_cast<uint32_t>(width)) Put(w, text + length - width, width);
    else {
      PutFill(w, ' ', width - length);
      Put(w, text, length);
    }
  } else {
    PutPadded(w, text, length, width);
  }
}

uint32_t MaskWidth(const uint8_t* mask) {
  char text[kMaskTextSize];
  return mask ? static_cast<uint32_t>(std::strlen(FormatDateTime(text, DateTimeParts{}, mask))) : 0;
}

}  // namespace

void WriteTextExport(ExportRun& run) {
  ExportStream s;
  if (!BeginExportStream(run, s)) return;
  const ExportJob& job = run.job;
  const RunColumn* columns = run.columns;
  const uint32_t count = run.columnCount;
  const uint8_t separator = job.separator;
  const bool fixed = job.fixedWidth;
  BufferedWriter& w = s.writer;

  if (job.header) {
    const uint32_t dateWidth = MaskWidth(run.table.dateMask), timeWidth = MaskWidth(run.table.dateTimeMask);
    for (uint32_t i = 0; i < count; ++i) {
      char title[kExportTitleMax + 1];
      ExportTitleText(run, *columns[i].column, title);
      int width = ColumnWidth(*columns[i].column);
      const FieldForm form = columns[i].field ? columns[i].field->form : kFormUnknown;
      const uint32_t least = form == kFormDate ? dateWidth : IsDateForm(form) ? timeWidth : 0;
      if (static_cast<uint32_t>(width) < least) width = static_cast<int>(least);
      PutPiece(w, title, static_cast<uint32_t>(std::strlen(title)), fixed, width, false);
      if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
    }
    Put(w, "\r\n", 2);
  }

  char text[kFieldTextSize];
  if (!job.structureOnly) {
    while (w.error == kWriterOk && run.next(run) == 1) {
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = ExportValueText(run, columns[i].field, text);
        const FieldForm form = columns[i].field ? columns[i].field->form : kFormUnknown;
        int width = ColumnWidth(*columns[i].column);
        if (IsDateForm(form) && length > static_cast<uint32_t>(width)) width = static_cast<int>(length);
        PutPiece(w, text, length, fixed, width, IsNumberForm(form));
        if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
      }
      Put(w, "\r\n", 2);
    }
  }
  FinishExportStream(run, s);
}
