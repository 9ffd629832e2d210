// D and T fields through the editors' masks, both ways.
#include "engine/date_fields.h"

#include <cstring>

#include "engine/field_values.h"

namespace {

bool AllDigits(const char* text, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

uint32_t LoadU32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// What the number places of a line hold: all blanks, all digits, or else.
enum LineDigits { kNoDigits, kAllDigits, kMixed };

LineDigits DigitsOfLine(const char* line, const uint8_t* mask) {
  const size_t length = std::strlen(line);
  size_t at = 0;
  uint32_t places = 0, digits = 0, blanks = 0;
  for (uint32_t i = 0; i < kCompiledMaskSize && mask[i] != 0; ++i) {
    if (mask[i] != kMaskToken) {
      ++at;
      continue;
    }
    if (++i >= kCompiledMaskSize) break;
    for (uint32_t n = mask[i] & 0x0F; n > 0; --n, ++at, ++places) {
      const char c = at < length ? line[at] : ' ';
      if (c >= '0' && c <= '9') ++digits;
      else if (c == ' ') ++blanks;
    }
  }
  if (blanks == places) return kNoDigits;
  return digits == places ? kAllDigits : kMixed;
}

}  // namespace

bool IsDateField(const DbfTable& table) {
  return table.currentField != nullptr && IsDateForm(table.currentField->form);
}

bool FieldDateTime(const DbfTable& table, DateTimeParts* st) {
  *st = DateTimeParts{};
  if (!IsDateField(table) || table.recordBuffer == nullptr) return false;
  const FieldDesc& f = *table.currentField;
  const uint8_t* bytes = table.recordBuffer + f.offset;
  if (f.form == kFormJulianTime) return JulianDateTime(LoadU32(bytes), LoadU32(bytes + 4), st);
  const bool date = f.form == kFormDate;
  const uint32_t digits = date ? 8 : 14;
  if (f.length < digits) return false;
  char text[16];
  std::memcpy(text, bytes, digits);
  text[digits] = '\0';
  if (!AllDigits(text, digits)) return false;
  return ParseDateTime(text, date ? kStoredDateMask : kStoredDateTimeMask, st) == 0;
}

char* DateFieldLine(const DbfTable& table, const uint8_t* mask, char* out) {
  DateTimeParts st;
  FieldDateTime(table, &st);  // all 0 (day 0) renders blanks
  return FormatDateTime(out, st, mask);
}

uint32_t FieldViewText(const DbfTable& table, char* out, bool checkNull) {
  const uint8_t* mask = ViewMask(table);
  if (mask == nullptr || (checkNull && IsFieldNull(table))) return FieldText(table, out, checkNull);
  DateTimeParts st;
  if (FieldDateTime(table, &st)) {
    char shown[kMaskTextSize];
    FormatDateTime(shown, st, mask);
    const size_t n = std::strlen(shown) < kFieldTextSize - 1 ? std::strlen(shown) : kFieldTextSize - 1;
    std::memcpy(out, shown, n);
    out[n] = '\0';
    return static_cast<uint32_t>(n);
  }
  // Blanks (or zeros) are no date: nothing; other bytes are shown as stored.
  const uint32_t n = FieldText(table, out, false);
  for (uint32_t i = 0; i < n; ++i)
    if (out[i] != ' ') return n;
  out[0] = '\0';
  return 0;
}

uint16_t FieldViewWidth(const DbfTable& table) {
  const uint16_t stored = FieldDisplayWidth(table);
  const uint8_t* mask = ViewMask(table);
  if (mask == nullptr) return stored;
  char shown[kMaskTextSize];
  const size_t width = std::strlen(FormatDateTime(shown, DateTimeParts{}, mask));
  return width > stored ? static_cast<uint16_t>(width) : stored;
}

int StoreDateFieldLine(DbfTable& table, const char* line, const uint8_t* mask) {
  if (!IsDateField(table)) return kDateLineInvalid;
  switch (DigitsOfLine(line, mask)) {
    case kNoDigits: SetFieldText(table, ""); return kDateLineCleared;
    case kMixed: return kDateLineInvalid;
    case kAllDigits: break;
  }
  DateTimeParts st;
  if (ScanMaskedDateTime(line, mask, &st) != kStoreDone) return kDateLineInvalid;
  const FieldDesc& f = *table.currentField;
  char stored[kMaskTextSize];
  FormatDateTime(stored, st, f.form == kFormDate ? kStoredDateMask : kStoredDateTimeMask);
  SetFieldText(table, stored);
  // The 14 digits carry no fraction of a second; the binary form keeps it.
  if (f.form == kFormJulianTime) {
    uint32_t day = 0, milliseconds = 0;
    JulianWords(st, &day, &milliseconds);
    StoreU32(table.recordBuffer + f.offset + 4, milliseconds);
  }
  return kDateLineStored;
}
