// The text writer: one line per record, one piece per shown column, padded
// into fixed-width columns or trimmed and joined by a separator byte, lines
// ended by CR LF, optionally a line of column titles first.
//
// Invariants (the export tests cite them):
//  T1. The target is only ever replaced by a complete file: the text goes to
//      a temporary file beside it through the file rewrite (R1-R5), which
//      replaces the target after every write and the flush succeeded.
//  T2. A failed write, flush or replace, and a walk that failed, leave the
//      target as it was and no temporary file; the export is reported (error
//      21, or the walk's own error) and not counted as finished.
//  T3. Esc keeps what was written: the lines of the records handed out so
//      far, each complete, replace the target.
//  T4. Every line has the shown columns in display order; the separator
//      stands only between two pieces; a fixed-width piece is exactly its
//      width (at most 1031) except D and T values wider than it.
#include <cstring>

#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine/number_text.h"
#include "transfer/export.h"
#include "transfer/export_output.h"

namespace {

constexpr int kPieceMax = 1031;
constexpr uint8_t kOemVerticalLine = 0xB3;
constexpr uint8_t kAnsiBrokenBar = 0xA6;

// The separator byte: none, one character, or two hexadecimal digits.
uint8_t SeparatorByte(const Browser& b) {
  if (!(b.flags & ExportSeparator)) return 0;
  const char c0 = b.exportSeparator[0], c1 = b.exportSeparator[1];
  if (c0 == 0) return 0;
  uint8_t s = static_cast<uint8_t>(c0);
  if (c1 != 0) {
    const char pair[3] = {c0, c1, 0};
    const int64_t value = ParseHex(pair, 0);
    if (value != 0) s = static_cast<uint8_t>(value);
  }
  if (s == kOemVerticalLine && ExportIsWindows(b)) s = kAnsiBrokenBar;
  return s;
}

bool IsRightAligned(uint8_t type) {
  return type == 'N' || type == 'F' || type == 'I' || type == 'B' || type == 'Y';
}

int ColumnWidth(const ColumnDesc& c) {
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

int ExportText(Browser& b) {
  ExportStream s;
  if (!BeginExportStream(b, s)) return 1;
  const ExportColumn* columns = s.columns;
  const uint32_t count = s.count;
  const uint8_t separator = SeparatorByte(b);
  const bool fixed = (b.flags & ExportFixedWidth) != 0;
  BufferedWriter& w = s.writer;

  if (b.flags & ExportHeader) {
    const uint32_t dateWidth = MaskWidth(b.table.dateMask), timeWidth = MaskWidth(b.table.dateTimeMask);
    for (uint32_t i = 0; i < count; ++i) {
      char title[kColumnTitleMax + 1];
      ExportTitleText(b, *columns[i].column, title);
      int width = ColumnWidth(*columns[i].column);
      const uint8_t type = columns[i].field ? columns[i].field->type : 0;
      const uint32_t least = type == 'D' ? dateWidth : type == 'T' ? timeWidth : 0;
      if (static_cast<uint32_t>(width) < least) width = static_cast<int>(least);
      PutPiece(w, title, static_cast<uint32_t>(std::strlen(title)), fixed, width, false);
      if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
    }
    Put(w, "\r\n", 2);
  }

  char text[kFieldTextSize];
  if (!(b.flags & ExportStructureOnly)) {
    while (w.error == kWriterOk && b.nextExportRecord(b) == 1) {
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = ExportValueText(b, columns[i].field, text);
        const uint8_t type = columns[i].field ? columns[i].field->type : 0;
        int width = ColumnWidth(*columns[i].column);
        if ((type == 'D' || type == 'T') && length > static_cast<uint32_t>(width)) width = static_cast<int>(length);
        PutPiece(w, text, length, fixed, width, IsRightAligned(type));
        if (separator != 0 && i + 1 < count) Put(w, &separator, 1);
      }
      Put(w, "\r\n", 2);
    }
  }
  return FinishExportStream(b, s);
}
