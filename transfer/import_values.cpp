// The import's field pairs and the copy of a value as text, read back to
// make sure the open table holds exactly what the source holds.
#include "transfer/import_values.h"

#include <cstring>

#include "engine/field_values.h"
#include "engine/number_text.h"
#include "engine/standard_forms.h"
#include "engine/table_layout.h"

namespace {

// What a B field stores: a time in this system's layout, a double in a
// Visual FoxPro table, a block reference in other standard tables.
int TimeForm(const DbfTable& t) {
  if (t.layout == kLayoutSystem) return 0;
  return IsVisualFoxPro(t.header.version) ? 1 : 2;
}

bool SameForm(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g) {
  if (f.length != g.length || f.decimals != g.decimals) return false;
  if (f.type == 'B') return TimeForm(table) == TimeForm(source);
  return table.layout == source.layout || !HasStandardForm(f);
}

bool IsNumberType(uint8_t type) { return type == 'N' || type == 'F'; }

// text without blanks at its end, and for the numeric types at its start.
void Trim(uint8_t type, char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  if (!IsNumberType(type) && type != 'I' && type != 'B' && type != 'Y') return;
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  std::memmove(text, text + skip, n - skip + 1);
}

// A plain decimal number in its shortest form ([-]digits[.digits], no
// leading or trailing zeros, zero unsigned); false for any other text.
// *decimals gets the number of digits after the point.
bool CanonicalNumber(const char* text, char* out, uint32_t* decimals) {
  PlainDecimal d;
  if (!ScanPlainDecimal(text, &d)) return false;
  while (d.integer < d.integerEnd && *d.integer == '0') ++d.integer;
  while (d.fractionEnd > d.fraction && d.fractionEnd[-1] == '0') --d.fractionEnd;
  char* o = out;
  if (d.negative && (d.integer < d.integerEnd || d.fraction < d.fractionEnd)) *o++ = '-';
  if (d.integer == d.integerEnd) *o++ = '0';
  for (const char* q = d.integer; q < d.integerEnd; ++q) *o++ = *q;
  if (d.fraction < d.fractionEnd) *o++ = '.';
  for (const char* q = d.fraction; q < d.fractionEnd; ++q) *o++ = *q;
  *o = '\0';
  *decimals = static_cast<uint32_t>(d.fractionEnd - d.fraction);
  return true;
}

bool Refuse(DbfTable& table) {
  ClearField(table);
  return false;
}

}  // namespace

ImportCopy PairCopy(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g) {
  if (IsNullFlagsField(f) || IsNullFlagsField(g)) return kCopyNone;
  switch (f.type) {
    case 'G': case 'P': case '0': return kCopyNone;
    case 'M': return kCopyMemo;
    default: break;
  }
  return SameForm(table, f, source, g) ? kCopyBytes : kCopyText;
}

bool CopyValueAsText(DbfTable& table, const DbfTable& source, char* text) {
  // A text that fills the whole buffer may have been cut: not carried.
  if (FieldText(source, text, false) >= kFieldTextSize - 1) return Refuse(table);
  return StoreTextExactly(table, text);
}

bool StoreTextExactly(DbfTable& table, char* text) {
  const uint8_t type = table.currentField->type;
  if (std::strlen(text) >= kFieldTextSize - 1) return Refuse(table);
  Trim(type, text);
  if (text[0] == '\0') {
    ClearField(table);
    return true;
  }
  char number[kFieldTextSize];
  char padded[kFieldTextSize + 256];
  const char* stored = text;
  if (IsNumberType(type)) {
    // Stored with as many decimals as the field has (3.5 as 3.50 with two).
    const uint32_t want = table.currentField->decimals;
    uint32_t decimals = 0;
    if (!CanonicalNumber(text, number, &decimals) || decimals > want) return Refuse(table);
    size_t n = std::strlen(number);
    std::memcpy(padded, number, n);
    if (decimals == 0 && want > 0) padded[n++] = '.';
    for (; decimals < want; ++decimals) padded[n++] = '0';
    padded[n] = '\0';
    stored = padded;
  }
  // Integers and currency read back in their own form (7 as 7.0000): they
  // are compared as numbers too.
  const bool asNumber = IsNumberType(type) || type == 'I' || type == 'Y';
  if (asNumber && !IsNumberType(type)) {
    uint32_t decimals = 0;
    if (!CanonicalNumber(text, number, &decimals)) return Refuse(table);
  }
  if (SetFieldText(table, stored) != kStoreDone) return Refuse(table);
  char back[kFieldTextSize];
  FieldText(table, back, false);
  Trim(type, back);
  if (asNumber) {
    char canonical[kFieldTextSize];
    uint32_t decimals = 0;
    if (!CanonicalNumber(back, canonical, &decimals) || std::strcmp(canonical, number) != 0) return Refuse(table);
    return true;
  }
  return std::strcmp(back, text) == 0 || Refuse(table);
}
