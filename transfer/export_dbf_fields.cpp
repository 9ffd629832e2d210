// The DBF export's field plan and the copy of one record's values.
//
// Written in the open table's layout, every field keeps its descriptor and
// its stored bytes; only memo references change (the caller copies the
// memos). Written in the standard layout from this system's own, a field
// takes the form other programs read, with the same text:
//   C          its characters padded with blanks, two bytes shorter (no count);
//   N of 8     the 64-bit integer as digits right-aligned in 20 places (the
//              sign and 19 digits: every value fits), no decimals;
//   M          the memo copied, its number as 10 digits (dBase III) or a u32
//              (Visual FoxPro);
//   B          the 8-byte T form of the local date and time it shows, with
//              its milliseconds;
//   T of 14    (the digits yyyymmddhhmise) the 8-byte T form of the same
//              date and time, which holds every date-time the digits can
//              name; blanks or zeros an empty T (eight zero bytes);
//   the rest   as stored (their forms are the same in both layouts).
// The version: dBase III (0x83 with memo fields, 0x03 without) when only C,
// N, D, L and M fields occur and none may be null; else Visual FoxPro (0x30).
// Refused before anything is written: a C field over 255 characters for
// dBase III, any other field over 255 bytes, G and P fields (this system's
// layout gives their bytes no meaning to convert). A B or T value that is
// no valid time is refused when its record comes (the export then fails),
// never written as something else.
#include "transfer/export_dbf_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/date_fields.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"
#include "engine/typed_values.h"
#include "shell/messages.h"
#include "transfer/export_output.h"

namespace {

constexpr size_t kNameMax = 10;
constexpr uint16_t kStandardLimit = 255;   // one length byte
constexpr uint16_t kIntegerWidth = 20;     // "-9223372036854775808"
constexpr uint16_t kTimeLength = 8;
constexpr uint16_t kDbase3MemoLength = 10;
constexpr uint16_t kFoxMemoLength = 4;
constexpr uint8_t kDbase3 = 0x03, kDbase3Memo = 0x83, kVisualFoxPro = 0x30;

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

bool NameTaken(const DbfTable& t, const char* name) {
  if (SameName(name, "_NullFlags")) return true;
  for (const FieldDesc* f = t.firstField; f; f = f->next)
    if (SameName(f->name, name)) return true;
  return false;
}

// The field name of a column: its title cut to 10 characters, converted, or
// the field's own name when the title is blank; a control byte becomes '_'
// (a name beginning with 0Dh would end the field list for every reader);
// a number at its end while the name is taken.
void FieldName(const ExportRun& run, const DbfTable& t, const ExportColumn& column, const FieldDesc& field,
               char (&out)[kNameMax + 1]) {
  char title[kExportTitleMax + 1];
  ExportTitleText(run, column, title);
  const char* start = title;
  while (*start == ' ') ++start;
  size_t length = std::strlen(start);
  if (length > kNameMax) length = kNameMax;
  while (length > 0 && start[length - 1] == ' ') --length;
  if (length == 0) {
    start = field.name;
    length = strnlen(field.name, kNameMax);
  }
  char name[kNameMax + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length), start);
  for (size_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(name[i]) < 0x20) name[i] = '_';
  std::memcpy(out, name, sizeof name);
  for (int n = 1; NameTaken(t, out) && n < 100000; ++n) {
    char digits[8];
    const int d = std::snprintf(digits, sizeof digits, "%d", n);
    const size_t keep = length + d > kNameMax ? kNameMax - d : length;
    std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(keep), name, digits);
  }
}

uint8_t OwnVersion(const ExportRun& run) {
  return run.job.dbfVersion < 0 ? run.table.header.version : static_cast<uint8_t>(run.job.dbfVersion);
}

bool FitsDbase3(const FieldDesc& f) {
  return std::strchr("CNDLM", f.type) != nullptr && f.type != 0 && (f.fieldFlags & kFieldNullable) == 0;
}

FieldDesc* LastField(DbfTable& t) {
  FieldDesc* f = t.firstField;
  while (f && f->next) f = f->next;
  return f;
}

// Gives the new field, copied from a field of this system's layout, its
// standard form; answers 0 or the refusal's message.
int ToStandard(const FieldDesc& from, FieldDesc& to, bool dbase3, uint8_t* how) {
  if (dbase3) {
    to.fieldFlags = 0;
    std::memset(to.kept, 0, sizeof to.kept);
  }
  switch (from.form) {
    case kFormCountedText:
      to.length = from.length > 2 ? static_cast<uint16_t>(from.length - 2) : 1;
      to.decimals = 0;
      *how = kCopyText;
      if (dbase3 && to.length > kStandardLimit) return MExportWideText;
      return 0;
    case kFormInt64:
      to.length = kIntegerWidth;
      to.decimals = 0;
      *how = kCopyInteger;
      break;
    case kFormMemoBinary:
      to.length = dbase3 ? kDbase3MemoLength : kFoxMemoLength;
      to.decimals = 0;
      *how = kCopyMemo;
      break;
    case kFormDoubleTime:
    case kFormDigitsTime:
      to.type = 'T';
      to.length = kTimeLength;
      to.decimals = 0;
      *how = from.form == kFormDoubleTime ? kCopyTime : kCopyDigitsTime;
      break;
    case kFormBlob:
    case kFormBlankBlob:
      return MExportNoStandardForm;
    default:
      break;
  }
  return to.length > kStandardLimit ? MExportFieldTooLong : 0;
}

// True for a field whose stored bytes go across as they are (a memo
// reference of the same form too: its number is then replaced).
bool CopiesStoredBytes(const CopiedField& f) {
  return f.how == kCopyStored || (f.how == kCopyMemo && f.source->length == f.target->length);
}

bool BitSet(const uint8_t* flags, uint8_t byte, uint8_t mask) {
  return mask != 0 && flags != nullptr && (flags[byte] & mask) != 0;
}

// Converts bytes in place up to the first zero byte among them.
void ConvertBytes(const ExportRun& run, uint8_t* bytes, uint32_t count) {
  char text[kFieldTextSize];
  if (count >= sizeof text) count = sizeof text - 1;
  std::memcpy(text, bytes, count);
  text[count] = 0;
  ConvertText(run.job.conversion, text);
  std::memcpy(bytes, text, count);
}

// The source field's text without the null check (kFieldTextSize buffer).
uint32_t SourceText(ExportRun& run, const FieldDesc* source, char* text) {
  run.table.currentField = const_cast<FieldDesc*>(source);
  return FieldText(run.table, text, false);
}

// The 8-byte T form of a date and time: the Julian day and the
// milliseconds since midnight, each u32 little-endian.
void PutJulianTime(const DateTimeParts& st, uint8_t* bytes) {
  uint32_t day = 0, milliseconds = 0;
  JulianWords(st, &day, &milliseconds);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(day >> (8 * i));
    bytes[4 + i] = static_cast<uint8_t>(milliseconds >> (8 * i));
  }
}

// A T of 14 digits as the 8-byte T form; an empty one (blanks, zeros) as
// eight zero bytes; false for digits that name no date and time.
bool DigitsTimeToJulian(ExportRun& run, const CopiedField& f, uint8_t* bytes) {
  const uint8_t* stored = run.table.recordBuffer + f.source->offset;
  uint32_t i = 0;
  while (i < f.source->length && (stored[i] == ' ' || stored[i] == '0' || stored[i] == 0)) ++i;
  if (i == f.source->length) {
    std::memset(bytes, 0, kTimeLength);
    return true;
  }
  run.table.currentField = const_cast<FieldDesc*>(f.source);
  DateTimeParts st;
  if (!FieldDateTime(run.table, &st)) return false;
  PutJulianTime(st, bytes);
  return true;
}

// The new field's bytes from the source field's text; false for a time that
// the T form cannot hold.
bool ConvertValue(ExportRun& run, const CopiedField& f, uint8_t* bytes) {
  if (f.how == kCopyDigitsTime) return DigitsTimeToJulian(run, f, bytes);
  char text[kFieldTextSize];
  uint32_t n = SourceText(run, f.source, text);
  const uint16_t length = f.target->length;
  switch (f.how) {
    case kCopyText:
      ConvertText(run.job.conversion, text);
      if (n > length) n = length;
      std::memcpy(bytes, text, n);
      std::memset(bytes + n, ' ', length - n);
      return true;
    case kCopyInteger: {
      const char* digits = text;
      while (*digits == ' ') ++digits;
      n = static_cast<uint32_t>(std::strlen(digits));
      std::memset(bytes, ' ', length - n);
      std::memcpy(bytes + length - n, digits, n);
      return true;
    }
    default: {
      int32_t v[6];
      if (!ScanDateTime(text, v)) return false;
      DateTimeParts st = ScannedParts(v);
      // The text shows whole seconds; the fraction goes into the milliseconds.
      // The seconds are the field's own bytes, as its text read them.
      const double seconds = FieldStoredDouble(run.table);
      double whole = 0;
      if (std::isfinite(seconds) && seconds > 0) st.milliseconds = static_cast<uint16_t>(std::modf(seconds, &whole) * 1000.0);
      PutJulianTime(st, bytes);
      return true;
    }
  }
}

}  // namespace

bool PlanDbfExport(const ExportRun& run, DbfTable& out, DbfExportPlan& plan) {
  plan = DbfExportPlan{};
  // Only a table of this system's layout is converted to the standard one.
  const bool converting = run.job.standardLayout && run.table.layout == kLayoutSystem;
  plan.standard = run.table.layout == kLayoutStandard || converting;
  const uint32_t shown = run.columnCount;
  const RunColumn* columns = run.columns;
  plan.fields = static_cast<CopiedField*>(EngineAlloc(sizeof(CopiedField) * (shown + 1)));
  if (!plan.fields) return false;
  bool dbase3 = true, memo = false;
  for (uint32_t i = 0; i < shown; ++i) {
    const FieldDesc* source = columns[i].field;
    if (!source || IsNullFlagsField(*source)) continue;
    dbase3 = dbase3 && FitsDbase3(*source);
    memo = memo || IsMemoForm(source->form);
  }
  plan.version = !converting ? OwnVersion(run) : dbase3 ? (memo ? kDbase3Memo : kDbase3) : kVisualFoxPro;
  out.layout = plan.standard ? kLayoutStandard : kLayoutSystem;

  bool ok = true;
  for (uint32_t i = 0; ok && i < shown && plan.refusal == 0; ++i) {
    const FieldDesc* source = columns[i].field;
    if (!source || IsNullFlagsField(*source)) continue;
    char name[kNameMax + 1];
    FieldName(run, out, *columns[i].column, *source, name);
    if (!AddFieldCopy(out, *source, name)) {
      ok = false;
      break;
    }
    FieldDesc* target = LastField(out);
    uint8_t how = IsReferenceForm(source->form) ? kCopyMemo : kCopyStored;
    if (converting) {
      plan.refusal = ToStandard(*source, *target, dbase3, &how);
      if (plan.refusal != 0) std::memcpy(plan.refusedField, source->name, sizeof plan.refusedField);
    }
    plan.memoFields = plan.memoFields || how == kCopyMemo;
    plan.fields[plan.count++] = {source, target, how};
  }
  if (!ok) return false;
  if (plan.refusal == 0) plan.nullBytes = AddNullFlagsField(out);
  return true;
}

bool PlanCopySpans(DbfExportPlan& plan) {
  plan.spanCount = 0;
  plan.spans = static_cast<CopySpan*>(EngineAlloc(sizeof(CopySpan) * (plan.count + 1)));
  if (!plan.spans) return false;
  for (uint32_t i = 0; i < plan.count; ++i) {
    const CopiedField& f = plan.fields[i];
    if (!CopiesStoredBytes(f)) continue;
    const FieldDesc& from = *f.source;
    const FieldDesc& to = *f.target;
    CopySpan* last = plan.spanCount ? &plan.spans[plan.spanCount - 1] : nullptr;
    if (last && last->from + last->length == from.offset && last->to + last->length == to.offset) {
      last->length += from.length;
    } else {
      plan.spans[plan.spanCount++] = {from.offset, to.offset, from.length};
    }
  }
  return true;
}

void FreePlan(DbfExportPlan& plan) {
  EngineFree(plan.fields);
  EngineFree(plan.spans);
  plan.fields = nullptr;
  plan.spans = nullptr;
}

int CopyRecordValues(ExportRun& run, DbfTable& out, const DbfExportPlan& plan, const FieldDesc** failed) {
  const DbfTable& in = run.table;
  const bool converting = run.job.conversion.kind != kConvertNone;
  out.recordBuffer[0] = StoredFlag(in.recordBuffer[0]);
  if (plan.nullBytes != 0) std::memset(out.nullFlags, 0, plan.nullBytes);
  for (uint32_t i = 0; i < plan.spanCount; ++i)
    std::memcpy(out.recordBuffer + plan.spans[i].to, in.recordBuffer + plan.spans[i].from, plan.spans[i].length);
  for (uint32_t i = 0; i < plan.count; ++i) {
    const CopiedField& f = plan.fields[i];
    const FieldDesc& from = *f.source;
    const FieldDesc& to = *f.target;
    uint8_t* bytes = out.recordBuffer + to.offset;
    const bool varSet = BitSet(in.nullFlags, from.varByte, from.varMask);
    if (!CopiesStoredBytes(f)) {
      if (f.how == kCopyMemo) {
        std::memset(bytes, 0, to.length);  // a reference of another form: its number comes with the memo
      } else if (!ConvertValue(run, f, bytes)) {
        *failed = f.source;
        return MExportBadTime;
      }
    }
    if (f.how == kCopyStored && converting) {
      if (from.form == kFormPaddedText) {
        ConvertBytes(run, bytes, from.length);
      } else if (from.form == kFormCountedText && from.length > 2) {
        ConvertBytes(run, bytes + 2, from.length - 2u);
      } else if (from.form == kFormVarText) {
        const uint32_t used = varSet && from.length > 0 ? bytes[from.length - 1] : from.length;
        ConvertBytes(run, bytes, used < from.length ? used : from.length);
      }
    }
    if (BitSet(in.nullFlags, from.nullByte, from.nullMask)) out.nullFlags[to.nullByte] |= to.nullMask;
    if (varSet && to.varMask != 0) out.nullFlags[to.varByte] |= to.varMask;
  }
  return 0;
}
