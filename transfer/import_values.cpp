// The import's field pairs and the copy of a value as text, read back to
// make sure the open table holds exactly what the source holds.
#include "transfer/import_values.h"

#include <cstring>

#include "engine/field_values.h"
#include "engine/number_text.h"

namespace {

// The same stored form, length and decimals. An ASCII number goes between
// the two layouts as text all the same: the standard layout right-aligns it
// and refuses what does not fit.
bool SameForm(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g) {
  if (f.length != g.length || f.decimals != g.decimals || f.form != g.form) return false;
  return table.layout == source.layout || f.form != kFormNumberText;
}

// N and F, the system's binary N of length 8 too: a decimal number stored
// with the field's decimals.
bool IsDecimalNumber(FieldForm form) { return form == kFormNumberText || form == kFormInt64; }

// text without blanks at its end, and for the numbers at its start.
void Trim(FieldForm form, char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
  if (!IsNumberForm(form)) return;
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

// text (changed) trimmed, recoded when recode is given and active, stored
// into the current field and read back: true when the field holds exactly
// that value, else the field is cleared.
bool StoreText(DbfTable& table, char* text, const TextRecode* recode) {
  const FieldForm form = table.currentField->form;
  Trim(form, text);
  if (text[0] == '\0') {
    ClearField(table);
    return true;
  }
  char number[kFieldTextSize];
  char padded[kFieldTextSize + 256];
  const char* stored = text;
  char recoded[kFieldTextSize];
  if (recode && recode->active && IsTextField(table)) {
    // In the open table's page, or not at all.
    if (RecodeText(*recode, text, std::strlen(text), recoded, sizeof recoded, nullptr) < 0) return Refuse(table);
    stored = recoded;
  }
  if (IsDecimalNumber(form)) {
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
  const bool asNumber = IsDecimalNumber(form) || form == kFormInt32 || form == kFormCurrency;
  if (asNumber && !IsDecimalNumber(form)) {
    uint32_t decimals = 0;
    if (!CanonicalNumber(text, number, &decimals)) return Refuse(table);
  }
  if (SetFieldText(table, stored) != kStoreDone) return Refuse(table);
  char back[kFieldTextSize];
  FieldText(table, back, false);
  Trim(form, back);
  if (asNumber) {
    char canonical[kFieldTextSize];
    uint32_t decimals = 0;
    if (!CanonicalNumber(back, canonical, &decimals) || std::strcmp(canonical, number) != 0) return Refuse(table);
    return true;
  }
  return std::strcmp(back, stored) == 0 || Refuse(table);
}

}  // namespace

ImportCopy PairCopy(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g) {
  // Objects point into another file or hold bytes of no text; the null flags
  // are per table.
  if (IsNullFlagsField(f) || IsNullFlagsField(g)) return kCopyNone;
  if (!HasTextValue(f.form) || !HasTextValue(g.form)) return kCopyNone;
  if (IsMemoForm(f.form)) return kCopyMemo;
  return SameForm(table, f, source, g) ? kCopyBytes : kCopyText;
}

bool CopyValueAsText(DbfTable& table, const DbfTable& source, const TextRecode& recode, char* text) {
  // A text that fills the whole buffer may have been cut: not carried.
  if (FieldText(source, text, false) >= kFieldTextSize - 1) return Refuse(table);
  return StoreText(table, text, &recode);
}

bool StoreTextExactly(DbfTable& table, char* text) {
  if (std::strlen(text) >= kFieldTextSize - 1) return Refuse(table);
  return StoreText(table, text, nullptr);
}
