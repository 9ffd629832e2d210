// Condition values and the test of a record. A value is converted once, when
// the dialog is confirmed, into the form its field's stored form is compared
// in: a double (B holding one), a signed 64-bit number in the field's scale
// (F, N, I, Y), the Julian day and milliseconds (T of length 8), the stored
// text of a date or date-time (D, other T), or the text itself; a field with
// no text value (G, P, B outside Visual FoxPro, the system type 0) meets no
// condition. Numbers are read from a
// terminated copy of the field's own bytes and saturate instead of wrapping;
// binary values are read only from the field's own bytes. An N or F field
// whose bytes are no number (an overflow written as '*', a comma) is never
// read as 0: it meets no order, and "=" and "<>" match its stored text
// against the typed value as a pattern, so such records can be found.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands/condition.h"
#include "commands/wildcard.h"
#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine/number_text.h"
#include "engine/standard_forms.h"
#include "screen/code_tables.h"
#include "screen/columns.h"

namespace {

// How a field's value is compared.
enum class Form { kNever, kDouble, kNumber, kJulian, kText };

Form FormOf(const FieldDesc& f) {
  if (!HasTextValue(f.form)) return Form::kNever;
  switch (f.form) {
    case kFormDouble: case kFormDoubleTime: return Form::kDouble;
    case kFormNumberText: case kFormInt32: case kFormInt64: case kFormCurrency: return Form::kNumber;
    case kFormJulianTime: return Form::kJulian;
    default: return Form::kText;
  }
}

// Up to width little-endian bytes of the field, never beyond its length.
uint64_t FieldLittleEndian(const DbfTable& t, uint32_t width) {
  const FieldDesc& f = *t.currentField;
  const uint8_t* p = t.recordBuffer + f.offset;
  const uint32_t n = width < f.length ? width : f.length;
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

double AsDouble(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Raw bytes with trailing blanks and zero bytes removed; the first byte stays.
uint32_t TrimmedLength(const uint8_t* bytes, uint32_t n) {
  while (n > 1 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0)) --n;
  return n;
}

int64_t Power10(uint8_t decimals) {
  int64_t p = 1;
  for (uint8_t i = 0; i < decimals && p <= INT64_MAX / 10; ++i) p *= 10;
  return p;
}

// The display form of a B value ("yyyy-mm-dd hh:mm:ss", local time) as
// seconds since 1970; false when the text is not in that form.
bool LocalTimeSeconds(const char* text, double* seconds) {
  int32_t v[6];
  if (!ScanDateTime(text, v)) return false;
  PlatLocalTime lt{v[0], v[1], v[2], v[3], v[4], v[5]};
  int64_t s = 0;
  if (!PlatSecondsFromLocalTime(&lt, &s)) return false;
  *seconds = static_cast<double>(s);
  return true;
}

// A typed date through a mask; a value without a digit (an empty masked
// line) is no date at all, which compares like a blank field.
void ParseDate(const char* text, const uint8_t* mask, DateTimeParts* st) {
  *st = DateTimeParts{};
  if (std::strpbrk(text, "0123456789")) ParseDateTime(text, mask, st);
}

// The field's comparable number (F, I, N, Y).
int64_t FieldNumber(const DbfTable& t) {
  const FieldDesc& f = *t.currentField;
  switch (f.form) {
    case kFormInt32: return static_cast<int32_t>(static_cast<uint32_t>(FieldLittleEndian(t, 4)));
    case kFormCurrency: return static_cast<int64_t>(FieldLittleEndian(t, 8));
    default: {
      char text[kFieldTextSize];
      FieldText(t, text, false);
      return ParseScaledNumber(text, f.decimals, 0);
    }
  }
}

// The field's text as the comparison sees it.
uint32_t FieldCompareText(const DbfTable& t, char* out) {
  const FieldDesc& f = *t.currentField;
  if (f.form == kFormCountedText || f.form == kFormPaddedText) return FieldText(t, out, false);
  if (IsMemoForm(f.form)) return FieldText(t, out, true);
  const uint32_t n = TrimmedLength(t.recordBuffer + f.offset, f.length < kFieldTextSize - 1 ? f.length : kFieldTextSize - 1);
  std::memcpy(out, t.recordBuffer + f.offset, n);
  out[n] = 0;
  return n;
}

template <typename T>
bool Ordered(ConditionOperator op, T a, T b) {
  switch (op) {
    case kOpEqual: return a == b;
    case kOpNotEqual: return !(a == b);
    case kOpGreater: return a > b;
    case kOpGreaterEqual: return a >= b;
    case kOpLess: return a < b;
    case kOpLessEqual: return a <= b;
  }
  return false;
}

// Byte order over the value's characters only; a text that begins with the
// whole value is equal to it.
int PrefixOrder(const char* text, const char* value) {
  for (size_t i = 0; value[i]; ++i) {
    const uint8_t t = static_cast<uint8_t>(text[i]);
    const uint8_t v = static_cast<uint8_t>(value[i]);
    if (t != v) return t < v ? -1 : 1;
    if (t == 0) break;
  }
  return 0;
}

bool TextHolds(char anyChar, char anyRun, ConditionOperator op, const char* text, uint32_t n, const char* value) {
  if (op == kOpEqual || op == kOpNotEqual) {
    const int length = static_cast<int>(strnlen(value, kTextMax - 1));
    bool equal;
    if (n == 0 || length == 0) {
      equal = n == 0 && length == 0;
    } else {
      WildcardPattern pattern;
      CompileWildcard(value, length, anyChar, anyRun, &pattern);
      int at = 0, matched = 0;
      equal = FindWildcard(pattern, reinterpret_cast<const uint8_t*>(text), static_cast<int>(n), 0, kSameByte,
                           true, &at, &matched);
    }
    return op == kOpEqual ? equal : !equal;
  }
  return Ordered(op, PrefixOrder(text, value), 0);
}

bool ConditionHolds(DbfTable& table, const ConditionArea& c, int which, char anyChar, char anyRun) {
  table.currentField = FieldAt(table, c.conditionField[which]);
  const FieldDesc* f = table.currentField;
  if (!f) return false;
  const auto op = static_cast<ConditionOperator>(c.conditionOperator[which]);
  const uint8_t* value = c.conditionValue[which];
  switch (FormOf(*f)) {
    case Form::kNever: return false;
    case Form::kDouble: {
      double v;
      std::memcpy(&v, value, sizeof v);
      return Ordered(op, AsDouble(FieldLittleEndian(table, 8)), v);
    }
    case Form::kNumber: {
      if (IsUnreadableNumber(table)) {
        if (op != kOpEqual && op != kOpNotEqual) return false;
        char text[kFieldTextSize];
        const uint32_t n = FieldCompareText(table, text);
        uint32_t skip = 0;
        while (skip < n && text[skip] == ' ') ++skip;
        return TextHolds(anyChar, anyRun, op, text + skip, n - skip, c.conditionText[which]);
      }
      int64_t v;
      std::memcpy(&v, value, sizeof v);
      return Ordered(op, FieldNumber(table), v);
    }
    case Form::kJulian: {
      uint32_t v[2];
      std::memcpy(v, value, sizeof v);
      const uint64_t stored = FieldLittleEndian(table, 8);
      const uint64_t field = (stored & 0xFFFFFFFFu) << 32 | stored >> 32;  // day first, then milliseconds
      return Ordered(op, field, static_cast<uint64_t>(v[0]) << 32 | v[1]);
    }
    case Form::kText: {
      char text[kFieldTextSize];
      const uint32_t n = FieldCompareText(table, text);
      return TextHolds(anyChar, anyRun, op, text, n, reinterpret_cast<const char*>(value));
    }
  }
  return false;
}

}  // namespace

const char* ConditionLine(const Browser& b, int which, char* out) {
  const ColumnDesc* column = FindColumn(b, b.condition.conditionField[which]);
  std::snprintf(out, kConditionLineSize, "%.*s%s %.*s", column ? kColumnTitleMax : 0, column ? column->title : "",
                OperatorText(b.condition.conditionOperator[which]), kTextMax - 1, b.condition.conditionText[which]);
  return out;
}

void ConvertConditionValue(Browser& b, int which) {
  ConditionArea& c = b.condition;
  uint8_t* value = c.conditionValue[which];
  std::memset(value, 0, kTextMax);
  b.table.currentField = FieldAt(b.table, c.conditionField[which]);
  const FieldDesc* f = b.table.currentField;
  if (!f) return;
  char text[kTextMax];
  std::snprintf(text, sizeof text, "%.*s", kTextMax - 1, c.conditionText[which]);
  DateTimeParts st;
  char stored[kMaskTextSize];
  switch (f->form) {
    case kFormDouble:
    case kFormDoubleTime: {
      double seconds = 0;
      if (!LocalTimeSeconds(text, &seconds))
        seconds = static_cast<double>(ParseScaledNumber(text, f->decimals, 0)) / static_cast<double>(Power10(f->decimals));
      std::memcpy(value, &seconds, sizeof seconds);
      return;
    }
    case kFormDate:
      ParseDate(text, compiledMasks[kMaskDate], &st);
      FormatDateTime(stored, st, kStoredDateMask);
      break;
    case kFormJulianTime:
    case kFormDigitsTime:
      ParseDate(text, compiledMasks[kMaskDateTime], &st);
      if (f->form == kFormJulianTime) {
        const uint32_t day = DayNumber(st);
        const uint32_t parts[2] = {day ? day + kJulianDayOffset : 0, DayMilliseconds(st)};
        std::memcpy(value, parts, sizeof parts);
        return;
      }
      FormatDateTime(stored, st, kStoredDateTimeMask);
      break;
    case kFormNumberText: case kFormInt32: case kFormInt64: case kFormCurrency: {
      const uint8_t decimals = f->form == kFormInt32 ? 0 : f->form == kFormCurrency ? 4 : f->decimals;
      const int64_t number = ParseScaledNumber(text, decimals, 0);
      std::memcpy(value, &number, sizeof number);
      return;
    }
    default: {
      if ((b.flags & TableCodePage) && IsTextField(b.table)) FromDisplay(b, text, sizeof text);
      // Cut to what the field can show; an M value is compared with the memo
      // reference text, which is not bounded by the field's bytes.
      const size_t limit = IsMemoForm(f->form) ? kTextMax - 1 : FieldDisplayWidth(b.table);
      const size_t n = strnlen(text, limit < kTextMax - 1 ? limit : kTextMax - 1);
      std::memcpy(value, text, n);
      return;
    }
  }
  // Dates compare as their stored text, trimmed like the field side.
  const uint32_t n = TrimmedLength(reinterpret_cast<const uint8_t*>(stored), static_cast<uint32_t>(std::strlen(stored)));
  std::memcpy(value, stored, n < kTextMax - 1 ? n : kTextMax - 1);
}

bool EvaluateConditions(DbfTable& table, const ConditionArea& c, char anyChar, char anyRun) {
  const bool a = ConditionHolds(table, c, 0, anyChar, anyRun);
  const uint16_t combinator = c.combinator;
  if (combinator == kCombineNone) return a;
  if (combinator == kCombineAnd && !a) return false;
  if (combinator == kCombineOr && a) return true;
  const bool second = ConditionHolds(table, c, 1, anyChar, anyRun);
  switch (combinator) {
    case kCombineAnd: return second;
    case kCombineOr: return second;
    case kCombineXor: return a != second;
    case kCombineNxo: return a == second;
    default: return false;
  }
}
