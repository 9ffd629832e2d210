// The text writer: one line per record, one piece per column of the job,
// padded into fixed-width columns or joined by a separator byte, lines
// ended by CR LF, optionally a line of column titles first.
//
// Invariants (the export tests cite them):
//  T1. The target is only ever replaced by a complete file: the text goes to
//      a temporary file beside it through the file rewrite (R1-R5), which
//      replaces the target after every write and the flush succeeded.
//  T2. A failed write, flush or replace, and a walk that failed, leave the
//      target as it was and no temporary file; the export answers the
//      failure (error 21 or 23 naming the file, or the walk's own error), not
//      a finished export.
//  T3. A stop (Esc on the screen) leaves the target as it was, unless the job
//      keeps the part written: then the lines of the records handed out so
//      far, each complete, replace it.
//  T4. Every line has the job's columns in their order; the separator
//      stands only between two pieces; a fixed-width piece is exactly its
//      column's width (at most 1031), which for a number is at least its
//      widest value, so that no number is ever cut, and for a D or T column
//      at least its mask's text, titles included; only a text value is cut
//      to its width.
//  T5. Values are those of export_values.h: texts keep their leading blanks,
//      D and T values go through the job's masks, memo texts stand on the
//      line with each line break as one blank.
#include <cstring>

#include "engine/date_text.h"
#include "transfer/export_output.h"
#include "transfer/export_values.h"
#include "transfer/stored_view.h"

namespace {

constexpr int kPieceMax = 1031;

uint32_t MaskWidth(const uint8_t* mask) {
  char text[kMaskTextSize];
  return mask ? static_cast<uint32_t>(std::strlen(FormatDateTime(text, DateTimeParts{}, mask))) : 0;
}

// The width of each column's piece (T4).
void FixWidths(ExportRun& run) {
  const uint32_t dateWidth = MaskWidth(run.table.dateMask), timeWidth = MaskWidth(run.table.dateTimeMask);
  for (uint32_t i = 0; i < run.columnCount; ++i) {
    RunColumn& c = run.columns[i];
    const int cells = c.column->width - 1;
    uint32_t width = cells < 0 ? 0 : static_cast<uint32_t>(cells);
    uint32_t least = 0;
    if (c.kind == kValueNumber) least = WidestValue(run, c);
    else if (c.kind == kValueDate) least = dateWidth;
    else if (c.kind == kValueDateTime) least = timeWidth;
    if (width < least) width = least;
    c.width = width > kPieceMax ? kPieceMax : width;
  }
}

constexpr uint32_t kBlankWord = 8;

// n blanks at to, eight at a time: up to seven more beyond them, in the
// writer's room (the bytes that follow are written over them).
inline void Blanks(uint8_t* to, uint32_t n) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020u;
  for (uint32_t i = 0; i < n; i += kBlankWord) std::memcpy(to + i, &kEightBlanks, kBlankWord);
}

// A fixed-width piece: a number right-aligned and never cut (a value wider
// than its column widens its own piece), anything else cut or padded on the
// right; a D or T value is never cut either. The piece goes straight into the
// writer's buffer while it has room.
void PutFixed(BufferedWriter& w, std::string_view text, const RunColumn& c) {
  const uint32_t width = c.width;
  const uint32_t length = static_cast<uint32_t>(text.size());
  if (length >= width) {
    const bool whole = c.kind == kValueNumber || c.kind == kValueDate || c.kind == kValueDateTime;
    return Put(w, text.data(), whole ? length : width);
  }
  const uint32_t pad = width - length;
  const bool right = IsRightAligned(c.kind);
  if (w.error != kWriterOk || width + kBlankWord > w.capacity - w.used) {
    if (right) PutFill(w, ' ', pad);
    Put(w, text);
    if (!right) PutFill(w, ' ', pad);
    return;
  }
  uint8_t* to = w.buffer + w.used;
  w.used += width;
  if (right) {
    Blanks(to, pad);
    std::memcpy(to + pad, text.data(), length);
  } else {
    std::memcpy(to, text.data(), length);
    Blanks(to + length, pad);
  }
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
  if (fixed) FixWidths(run);

  if (job.header) {
    for (uint32_t i = 0; i < count; ++i) {
      char title[kExportTitleMax + 1];
      ExportTitleText(run, *columns[i].column, title);
      std::string_view text(title);
      if (fixed) {
        RunColumn c = columns[i];
        c.kind = kValueText;  // a title is cut to its column, never widens it
        PutFixed(w, text, c);
      } else {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        Put(w, text);
      }
      if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
    }
    Put(w, "\r\n", 2);
  }

  if (!job.structureOnly) {
    while (w.error == kWriterOk && run.next(run) == 1) {
      for (uint32_t i = 0; i < count; ++i) {
        const RunColumn& c = columns[i];
        const bool stored = IsStoredView(c) && !IsNullValue(run.table, *c.field);
        const std::string_view text = stored ? StoredView(run, c) : ColumnValue(run, c);
        if (fixed) PutFixed(w, text, c);
        else Put(w, text);
        if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
      }
      if (run.outcome.code == kJobFailed) break;
      Put(w, "\r\n", 2);
    }
  }
  FinishExportStream(run, s);
}
