// The value texts of the text, HTML and CSV writers.
#include "transfer/export_values.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/date_fields.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/local_time.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/number_text.h"
#include "shell/messages.h"
#include "transfer/stored_view.h"

namespace {

// Memo chunks of the CSV writer.
constexpr uint32_t kMemoChunk = 64 * 1024;
// B seconds DirectValue formats itself (up to the year 3000).
constexpr double kLastDirectTime = 32503680000.0;

bool IsCsv(const ExportRun& run) { return run.job.format == kExportCsv; }

uint8_t ReadingOf(const ExportRun& run, const RunColumn& c) {
  const FieldDesc* f = c.field;
  if (f == nullptr) return kReadGeneral;
  switch (f->form) {
    case kFormCountedText:
      return f->length >= 2 && run.job.conversion.kind == kConvertNone ? kReadCounted : kReadGeneral;
    case kFormPaddedText: return run.job.conversion.kind == kConvertNone ? kReadPadded : kReadGeneral;
    // An F value shows a NUL as a blank, which the digits reading does not.
    case kFormNumberText: return f->type == 'N' ? kReadDigits : kReadGeneral;
    case kFormInt64: return kReadInt64;
    case kFormDate:
      if (f->length < 8) return kReadGeneral;
      if (IsCsv(run) && run.job.isoDates) return kReadIsoDate;
      return run.table.dateMask != nullptr ? kReadMaskedDate : kReadGeneral;
    case kFormLogical: return f->length == 1 ? kReadLogical : kReadGeneral;
    case kFormInt32: return kReadInt32;
    case kFormCurrency: return kReadCurrency;
    case kFormDoubleTime: return f->length == 8 ? kReadTime : kReadGeneral;
    default: return kReadGeneral;
  }
}

uint64_t LoadLe(const uint8_t* p, uint32_t width, uint32_t length) {
  uint64_t v = 0;
  if (length >= width) {
    // The whole width (at most 8 bytes): one load, the targets being
    // little-endian.
    std::memcpy(&v, p, width);
    return v;
  }
  const uint32_t n = width < length ? width : length;
  for (uint32_t i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// v (0-99) as two digits at out.
inline void PutTwoDigits(char* out, int v) {
  std::memcpy(out, kDigitPairs + 2 * v, 2);
}

// Currency in ten-thousandths as FormatScaledNumber writes it without
// blanks: [-]digits.dddd.
uint32_t CurrencyText(int64_t value, char* out) {
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint32_t n = 0;
  if (value < 0) out[n++] = '-';
  n += FormatInt64(out + n, static_cast<int64_t>(magnitude / 10000), 0);
  const int fraction = static_cast<int>(magnitude % 10000);
  out[n] = '.';
  PutTwoDigits(out + n + 1, fraction / 100);
  PutTwoDigits(out + n + 3, fraction % 100);
  return n + 5;
}

uint16_t Number(const uint8_t* p, uint32_t n) {
  uint16_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = static_cast<uint16_t>(v * 10 + (p[i] - '0'));
  return v;
}

// True when all eight bytes are digits: the lowest byte that is none sets
// its top bit in one of the three words (no borrow or carry reaches it from
// the digits below it).
bool EightDigits(const uint8_t* bytes) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  uint64_t v;
  std::memcpy(&v, bytes, sizeof v);
  return (((v - kEveryByte * '0') | (v + kEveryByte * (0x7F - '9')) | v) & (kEveryByte << 7)) == 0;
}

// Eight digits of a calendar date, as ParseDateTime reads the stored form;
// false for anything it would read otherwise (the general way then).
bool StoredDate(const uint8_t* bytes, DateTimeParts* st) {
  if (!EightDigits(bytes)) return false;
  st->year = Number(bytes, 4);
  st->month = Number(bytes + 4, 2);
  st->day = Number(bytes + 6, 2);
  // Year 0 reads as 2000 there. A day up to the 28th of a month is in every
  // month; the others are looked up.
  if (st->year == 0) return false;
  if (st->month >= 1 && st->month <= 12 && st->day >= 1 && st->day <= 28) return true;
  return !IsInvalidDateTime(*st);
}

const uint8_t* IsoMask(uint8_t kind) {
  static uint8_t date[kCompiledMaskSize], dateTime[kCompiledMaskSize];
  if (date[0] == 0) {
    CompileMask("yyyy-mm-dd", date);
    CompileMask("yyyy-mm-dd hh:mi:se", dateTime);
  }
  return kind == kValueDate ? date : dateTime;
}

std::string_view Trimmed(const char* text, uint32_t n) {
  while (n > 0 && *text == ' ') ++text, --n;
  while (n > 0 && text[n - 1] == ' ') --n;
  return {text, n};
}

// V and Q with their length bit set: the last byte counts the bytes in use.
bool LengthBitSet(const DbfTable& t, const FieldDesc& f) {
  return f.varMask != 0 && t.nullFlags != nullptr && (t.nullFlags[f.varByte] & f.varMask) != 0;
}

std::string_view TextValue(ExportRun& run, const FieldDesc& f, char* out) {
  const DbfTable& t = run.table;
  // FieldText gives the characters in use of a counted value.
  uint32_t n = FieldText(t, out, false);
  const bool counted = f.form == kFormCountedText || (f.form == kFormVarText && LengthBitSet(t, f));
  // Blanks that pad the field are no part of the value; the text and HTML
  // lines never show blanks at a value's end.
  if (!counted || !IsCsv(run))
    while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
  if (run.job.conversion.kind != kConvertNone) ConvertText(run.job.conversion, out);
  return {out, n};
}

std::string_view DateValue(ExportRun& run, uint8_t kind, char* out) {
  const DbfTable& t = run.table;
  const uint8_t* mask = IsCsv(run) && run.job.isoDates ? IsoMask(kind)
                        : kind == kValueDate             ? t.dateMask
                                                         : t.dateTimeMask;
  DateTimeParts st;
  if (mask != nullptr && FieldDateTime(t, &st)) {
    FormatDateTime(out, st, mask);
    return {out, static_cast<uint32_t>(std::strlen(out))};
  }
  // Empty, or a stored text that is no date: as it is.
  return Trimmed(out, FieldText(t, out, false));
}

std::string_view LogicalValue(ExportRun& run, char* out) {
  const std::string_view text = Trimmed(out, FieldText(run.table, out, false));
  if (!IsCsv(run) || text.empty()) return text;
  switch (text[0]) {
    case 'T': case 't': case 'Y': case 'y': return "T";
    case 'F': case 'f': case 'N': case 'n': return "F";
    default: return "";
  }
}

// Where the memo of the column's field lies; false (the run failed) when it
// cannot be read. A record without a memo, and a picture block, have none.
bool MemoSpanOf(ExportRun& run, const RunColumn& c, MemoSpan* span) {
  DbfTable& t = run.table;
  *span = MemoSpan{0, 0, 1};
  const uint32_t block = static_cast<uint32_t>(MemoBlockNumber(t));
  if (block == 0) return true;
  if (t.memoFile == kNoFile || run.memoBlock == nullptr ||
      MemoTextSpan(t, block, run.memoBlock, span) != kMemoDone) {
    FailExportLine(run, MExportMemoUnread, run.position, c.field->name);
    return false;
  }
  if (span->blockType != 1) span->length = 0;
  return true;
}

bool ReadMemoBytes(ExportRun& run, const RunColumn& c, uint64_t offset, char* out, uint32_t n) {
  if (n == 0 || ReadAllAt(run.table.memoFile, offset, out, n)) return true;
  FailExportLine(run, MExportMemoUnread, run.position, c.field->name);
  return false;
}

// At most memoBound characters of the memo; in a text line every line
// break (CR, LF or both) is one blank.
std::string_view MemoValue(ExportRun& run, const RunColumn& c, char* out) {
  MemoSpan span;
  if (!MemoSpanOf(run, c, &span)) return "";
  const uint32_t n = span.length < run.job.memoBound ? static_cast<uint32_t>(span.length) : run.job.memoBound;
  if (!ReadMemoBytes(run, c, span.offset, out, n)) return "";
  uint32_t length = n;
  if (run.job.format == kExportText) {
    length = 0;
    char before = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const char ch = out[i];
      if (!(ch == '\n' && before == '\r')) out[length++] = ch == '\r' || ch == '\n' ? ' ' : ch;
      before = ch;
    }
  }
  out[length] = 0;
  if (run.job.conversion.kind != kConvertNone) {
    // The conversion stops at a NUL; the memo's own NULs become blanks.
    for (uint32_t i = 0; i < length; ++i)
      if (out[i] == 0) out[i] = ' ';
    ConvertText(run.job.conversion, out);
  }
  return {out, length};
}

}  // namespace

uint8_t ValueKindOf(const FieldDesc* field) {
  if (field == nullptr) return kValueNone;
  const FieldForm form = field->form;
  if (IsTextForm(form)) return kValueText;
  if (form == kFormDate) return kValueDate;
  if (IsDateForm(form)) return kValueDateTime;
  if (form == kFormLogical) return kValueLogical;
  if (IsMemoForm(form)) return kValueMemo;
  if (IsObjectForm(form)) return kValueBinary;
  return kValueNumber;
}

bool BeginValues(ExportRun& run) {
  uint32_t capacity = kFieldTextSize;
  bool memos = false;
  for (uint32_t i = 0; i < run.columnCount; ++i) memos |= run.columns[i].kind == kValueMemo;
  if (memos && run.job.memoBound + 1 > capacity) capacity = run.job.memoBound + 1;
  if (memos && IsCsv(run)) capacity = kMemoChunk > capacity ? kMemoChunk : capacity;
  for (uint32_t i = 0; i < run.columnCount; ++i) run.columns[i].reading = ReadingOf(run, run.columns[i]);
  run.text = static_cast<char*>(EngineAlloc(capacity));
  const DbfTable& t = run.table;
  if (memos && t.memoFile != kNoFile && MemoBlockSizeUsable(t.memoKind, t.memoBlockSize))
    run.memoBlock = static_cast<uint8_t*>(EngineAlloc(t.memoBlockSize));
  if (run.text && (run.memoBlock || !memos || t.memoFile == kNoFile)) return true;
  EndValues(run);
  FailExport(run, kErrMemory);
  return false;
}

void EndValues(ExportRun& run) {
  EngineFree(run.text);
  EngineFree(run.memoBlock);
  run.text = nullptr;
  run.memoBlock = nullptr;
}

int DirectValue(ExportRun& run, const RunColumn& c, char* out) {
  const DbfTable& t = run.table;
  const FieldDesc* f = c.field;
  const uint8_t* bytes = t.recordBuffer + f->offset;
  switch (c.reading) {
    case kReadIsoDate: {
      DateTimeParts st;
      if (!StoredDate(bytes, &st)) return -1;
      const char iso[10] = {char(bytes[0]), char(bytes[1]), char(bytes[2]), char(bytes[3]), '-',
                            char(bytes[4]), char(bytes[5]), '-', char(bytes[6]), char(bytes[7])};
      std::memcpy(out, iso, sizeof iso);
      return sizeof iso;
    }
    case kReadLogical: {
      const uint8_t v = bytes[0];
      const bool yes = v == 'T' || v == 't' || v == 'Y' || v == 'y';
      const bool no = v == 'F' || v == 'f' || v == 'N' || v == 'n';
      if (yes || no) out[0] = yes ? 'T' : 'F';
      return yes || no ? 1 : 0;
    }
    case kReadInt32:
      return static_cast<int>(
          FormatInt64(out, static_cast<int32_t>(static_cast<uint32_t>(LoadLe(bytes, 4, f->length))), 0));
    case kReadInt64: return static_cast<int>(FormatInt64(out, static_cast<int64_t>(LoadLe(bytes, 8, f->length)), 0));
    case kReadCurrency: return static_cast<int>(CurrencyText(static_cast<int64_t>(LoadLe(bytes, 8, f->length)), out));
    case kReadTime: {
      // Seconds from 1970 to 3000 as FieldText shows them; others the general way.
      const uint64_t bits = LoadLe(bytes, 8, 8);
      double seconds;
      std::memcpy(&seconds, &bits, sizeof seconds);
      PlatLocalTime lt;
      if (!(seconds >= 0 && seconds < kLastDirectTime) || !LocalTimeOf(static_cast<int64_t>(seconds), &lt) ||
          lt.year < 0 || lt.year > 9999)
        return -1;
      std::memcpy(out, "0000-00-00 00:00:00", 19);
      PutTwoDigits(out, lt.year / 100);
      PutTwoDigits(out + 2, lt.year % 100);
      PutTwoDigits(out + 5, lt.month);
      PutTwoDigits(out + 8, lt.day);
      PutTwoDigits(out + 11, lt.hour);
      PutTwoDigits(out + 14, lt.minute);
      PutTwoDigits(out + 17, lt.second);
      return 19;
    }
    default: return -1;
  }
}

std::string_view ColumnValue(ExportRun& run, const RunColumn& c) {
  DbfTable& t = run.table;
  const FieldDesc* f = c.field;
  if (f == nullptr) return "";
  if (IsNullValue(t, *f)) return IsCsv(run) ? "" : "Null";
  const uint8_t* bytes = t.recordBuffer + f->offset;
  char* out = run.text;
  switch (c.reading) {
    case kReadCounted:
    case kReadPadded:
    case kReadDigits: return StoredView(run, c);
    case kReadMaskedDate: {
      DateTimeParts st;
      if (!StoredDate(bytes, &st)) break;
      FormatDateTime(out, st, t.dateMask);
      return {out, static_cast<uint32_t>(std::strlen(out))};
    }
    case kReadLogical:
      // A text line shows the stored byte, nothing for a blank or a NUL.
      if (!IsCsv(run))
        return bytes[0] == ' ' || bytes[0] == 0 ? std::string_view("")
                                                 : std::string_view{reinterpret_cast<const char*>(bytes), 1};
      [[fallthrough]];
    default: {
      const int n = DirectValue(run, c, out);
      if (n >= 0) return {out, static_cast<uint32_t>(n)};
      break;
    }
  }
  t.currentField = c.field;
  switch (c.kind) {
    case kValueText: return TextValue(run, *c.field, out);
    case kValueDate:
    case kValueDateTime: return DateValue(run, c.kind, out);
    case kValueLogical: return LogicalValue(run, out);
    case kValueMemo: return MemoValue(run, c, out);
    case kValueBinary: return IsCsv(run) ? "" : Trimmed(out, FieldText(t, out, false));
    default: return Trimmed(out, FieldText(t, out, false));
  }
}

bool BeginMemoChunks(ExportRun& run, const RunColumn& c, MemoChunks& chunks) {
  run.table.currentField = c.field;
  chunks = MemoChunks{0, 0};
  if (IsFieldNull(run.table)) return true;
  MemoSpan span;
  if (!MemoSpanOf(run, c, &span)) return false;
  chunks = MemoChunks{span.offset, span.length};
  return true;
}

std::string_view NextMemoChunk(ExportRun& run, const RunColumn& c, MemoChunks& chunks) {
  const uint32_t n = chunks.left < kMemoChunk ? static_cast<uint32_t>(chunks.left) : kMemoChunk;
  if (n == 0 || !ReadMemoBytes(run, c, chunks.offset, run.text, n)) return "";
  chunks.offset += n;
  chunks.left -= n;
  run.text[n] = 0;
  if (run.job.conversion.kind != kConvertNone) {
    for (uint32_t i = 0; i < n; ++i)
      if (run.text[i] == 0) run.text[i] = ' ';
    ConvertText(run.job.conversion, run.text);
  }
  return {run.text, n};
}

uint32_t WidestValue(ExportRun& run, const RunColumn& c) {
  if (c.field == nullptr) return 0;
  run.table.currentField = c.field;
  const uint32_t shown = FieldDisplayWidth(run.table);
  // A 64-bit integer's lowest value has 20 characters.
  if (c.field->form == kFormInt64) return 20;
  return shown;
}
