// Field text in place. The spans follow FieldText and FieldEditText rule by
// rule: counted text (C) takes its count of characters up to the first zero
// byte and drops trailing blanks; padded text (a standard C) every byte,
// zeros as blanks, without trailing blanks; an ASCII N up to the first zero byte
// without leading blanks; '#' every byte, zeros as blanks, without
// trailing blanks; every other form shown as stored every byte, zeros as
// blanks; a text of 512 characters or more is the placeholder. A test holds
// the two readings equal.
#include "commands/match_text.h"

#include "engine/date_fields.h"
#include "engine/field_values.h"

namespace {

constexpr uint32_t kTextLimit = kFieldTextSize - 1;

// Binary values whose text is a formatted number, time or block reference.
bool Formatted(const FieldDesc& f) {
  return f.form == kFormInt32 || f.form == kFormDoubleTime || f.form == kFormMemoBinary || f.form == kFormInt64;
}

// Values whose text is made from their bytes in another way: currency and
// a standard double as decimal numbers, a binary date-time as its digits, V
// or Q whose length sits in their last byte, a date stored as zeros (blank),
// G and P (their type's name), a standard memo's block number. Their edit
// text is taken as it is.
bool Rendered(const FieldDesc& f) {
  return f.form == kFormCurrency || f.form == kFormDouble || f.form == kFormJulianTime ||
         (f.form == kFormVarText && f.varMask != 0) || f.form == kFormDate || IsObjectForm(f.form) ||
         f.form == kFormMemoDigits || f.form == kFormMemoU32;
}

// An ASCII N ends at its first zero byte and loses its leading blanks; an F
// of the same form shows zeros as blanks and keeps them (the engine's text
// rules of the two letters).
bool EndsAtZero(const FieldDesc& f) { return f.form == kFormNumberText && f.type == 'N'; }

// Field texts are short: a loop beats a library call here.
uint32_t UpToZero(const uint8_t* bytes, uint32_t n) {
  uint32_t i = 0;
  while (i < n && bytes[i] != 0) ++i;
  return i;
}

}  // namespace

uint32_t ReplacedText(const DbfTable& table, char* buffer) {
  if (ViewMask(table) != nullptr) {
    const uint32_t n = FieldViewText(table, buffer, false);
    if (n < kEditTextSize) return n;
  }
  return FieldEditText(table, buffer);
}

MatchText FieldMatchText(const DbfTable& table, char* buffer) {
  const FieldDesc* f = table.currentField;
  if (!f || !table.recordBuffer || ViewMask(table) != nullptr)
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(ReplacedText(table, buffer)), false};
  if (Rendered(*f))
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(table, buffer)), false};
  if (Formatted(*f)) {
    // Short texts: numbers and times lose their leading blanks as
    // FieldEditText does.
    const int n = static_cast<int>(FieldText(table, buffer, false));
    int start = 0;
    if (f->form != kFormMemoBinary)
      while (start < n && buffer[start] == ' ') ++start;
    return {reinterpret_cast<const uint8_t*>(buffer) + start, n - start, false};
  }
  const uint8_t* bytes = table.recordBuffer + f->offset;
  const uint32_t w = f->length < kTextLimit ? f->length : kTextLimit;
  uint32_t start = 0, n;
  bool zeroIsBlank = false;
  if (f->form == kFormCountedText) {
    uint32_t count = 0;
    if (f->length >= 2) {
      count = static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
      if (count > f->length - 2u) count = f->length - 2u;
      if (count > kTextLimit) count = kTextLimit;
    }
    bytes += 2;
    n = UpToZero(bytes, count);
  } else if (EndsAtZero(*f)) {
    n = UpToZero(bytes, w);
  } else {
    n = w;
    zeroIsBlank = true;
  }
  // A standard C loses its trailing blanks (and zeros) before its length is
  // measured against the placeholder's limit; the others after.
  const bool trimmed = f->form == kFormCountedText || f->form == kFormPlainText || f->form == kFormPaddedText;
  if (f->form == kFormPaddedText)
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0)) --n;
  if (n >= kEditTextSize)
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(table, buffer)), false};
  if (trimmed) {
    while (n > 0 && (bytes[n - 1] == ' ' || (zeroIsBlank && bytes[n - 1] == 0))) --n;
  } else if (EndsAtZero(*f)) {
    while (start < n && bytes[start] == ' ') ++start;
  }
  return {bytes + start, static_cast<int>(n - start), zeroIsBlank};
}

const char* FormattedAlphabet(FieldForm form) {
  switch (form) {
    case kFormInt32: case kFormInt64: return " -0123456789";
    case kFormMemoBinary: return "#-0123456789";
    case kFormDoubleTime: return " -:0123456789#INVALDTME";  // also "#INVALID TIME#"
    case kFormCurrency: return " -.0123456789";
    case kFormDouble: return "-+.0123456789aefin";  // also "nan", "inf", "1e+20"
    case kFormJulianTime: return " 0123456789#INVALDTME";
    default: return nullptr;
  }
}
