// The value texts of the text, HTML and CSV writers.
#include "transfer/export_values.h"

#include <cstring>

#include "commands/messages.h"
#include "engine/checked_io.h"
#include "engine/date_fields.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/table_layout.h"

namespace {

// Memo chunks of the CSV writer.
constexpr uint32_t kMemoChunk = 64 * 1024;

const uint8_t* IsoMask(uint8_t kind) {
  static uint8_t date[kCompiledMaskSize], dateTime[kCompiledMaskSize];
  if (date[0] == 0) {
    CompileMask("yyyy-mm-dd", date);
    CompileMask("yyyy-mm-dd hh:mi:se", dateTime);
  }
  return kind == kValueDate ? date : dateTime;
}

bool IsCsv(const ExportRun& run) { return run.job.format == kExportCsv; }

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
  const bool counted = f.type == 'C' ? t.layout != kLayoutStandard : LengthBitSet(t, f);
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
  switch (field->type) {
    case 'C': case 'V': case 'Q': return kValueText;
    case 'D': return kValueDate;
    case 'T': return kValueDateTime;
    case 'L': return kValueLogical;
    case 'M': return kValueMemo;
    case 'G': case 'P': return kValueBinary;
    default: return kValueNumber;
  }
}

bool BeginValues(ExportRun& run) {
  uint32_t capacity = kFieldTextSize;
  bool memos = false;
  for (uint32_t i = 0; i < run.columnCount; ++i) memos |= run.columns[i].kind == kValueMemo;
  if (memos && run.job.memoBound + 1 > capacity) capacity = run.job.memoBound + 1;
  if (memos && IsCsv(run)) capacity = kMemoChunk > capacity ? kMemoChunk : capacity;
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

std::string_view ColumnValue(ExportRun& run, const RunColumn& c) {
  DbfTable& t = run.table;
  t.currentField = c.field;
  char* out = run.text;
  if (c.field == nullptr) return "";
  if (IsFieldNull(t)) return IsCsv(run) ? "" : "Null";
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
  if (c.field->type == 'N' && c.field->length == 8 && run.table.layout != kLayoutStandard) return 20;
  return shown;
}
