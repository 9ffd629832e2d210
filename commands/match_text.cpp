// Field text in place. The spans follow FieldText and FieldEditText rule by
// rule: C takes its count of characters up to the first zero byte and drops
// trailing blanks; N up to the first zero byte without leading blanks; '#'
// every byte, zeros as blanks, without trailing blanks; every other type
// shown as stored every byte, zeros as blanks; a text of 512 characters or
// more is the placeholder. A test holds the two readings equal.
#include "commands/match_text.h"

#include "engine/field_values.h"

namespace {

constexpr uint32_t kTextLimit = kFieldTextSize - 1;

bool Formatted(const FieldDesc& f) {
  return f.type == 'I' || f.type == 'B' || f.type == 'M' || (f.type == 'N' && f.length == 8);
}

// Values whose text is made from their bytes in another way: currency as a
// decimal number, a binary date-time as its digits, V or Q whose length
// sits in their last byte, a date stored as zeros (blank), G and P (their
// type's name). Their edit text is taken as it is.
bool Rendered(const FieldDesc& f) {
  return f.type == 'Y' || (f.type == 'T' && f.length == 8) || ((f.type == 'V' || f.type == 'Q') && f.varMask != 0) ||
         f.type == 'D' || f.type == 'G' || f.type == 'P';
}

// Field texts are short: a loop beats a library call here.
uint32_t UpToZero(const uint8_t* bytes, uint32_t n) {
  uint32_t i = 0;
  while (i < n && bytes[i] != 0) ++i;
  return i;
}

}  // namespace

MatchText FieldMatchText(const DbfTable& table, char* buffer) {
  const FieldDesc* f = table.currentField;
  if (!f || !table.recordBuffer)
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(table, buffer)), false};
  // A standard table's forms are read by the engine's rules for them.
  if (Rendered(*f) || table.layout == kLayoutStandard)
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(table, buffer)), false};
  if (Formatted(*f)) {
    // Short texts: I, B and N lose their leading blanks as FieldEditText does.
    const int n = static_cast<int>(FieldText(table, buffer, false));
    int start = 0;
    if (f->type != 'M')
      while (start < n && buffer[start] == ' ') ++start;
    return {reinterpret_cast<const uint8_t*>(buffer) + start, n - start, false};
  }
  const uint8_t* bytes = table.recordBuffer + f->offset;
  const uint32_t w = f->length < kTextLimit ? f->length : kTextLimit;
  uint32_t start = 0, n;
  bool zeroIsBlank = false;
  switch (f->type) {
    case 'C': {
      uint32_t count = 0;
      if (f->length >= 2) {
        count = static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
        if (count > f->length - 2u) count = f->length - 2u;
        if (count > kTextLimit) count = kTextLimit;
      }
      bytes += 2;
      n = UpToZero(bytes, count);
      break;
    }
    case 'N': n = UpToZero(bytes, w); break;
    default: n = w; zeroIsBlank = true; break;
  }
  if (n >= kEditTextSize)
    return {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(table, buffer)), false};
  if (f->type == 'C' || f->type == '#') {
    while (n > 0 && (bytes[n - 1] == ' ' || (zeroIsBlank && bytes[n - 1] == 0))) --n;
  } else if (f->type == 'N') {
    while (start < n && bytes[start] == ' ') ++start;
  }
  return {bytes + start, static_cast<int>(n - start), zeroIsBlank};
}

const char* FormattedAlphabet(const FieldDesc& field) {
  switch (field.type) {
    case 'I': return " -0123456789";
    case 'N': return field.length == 8 ? " -0123456789" : nullptr;
    case 'M': return "#-0123456789";
    case 'B': return " -:0123456789#INVALDTME";  // also "#INVALID TIME#"
    case 'Y': return " -.0123456789";
    case 'T': return field.length == 8 ? " 0123456789#INVALDTME" : nullptr;
    default: return nullptr;
  }
}
