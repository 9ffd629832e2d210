// Checked readings of typed text. Numbers are taken as digit strings: a
// magnitude is built only where a binary form needs one, and stops at the
// first digit that would leave 64 bits, so no text wraps or saturates into a
// value nobody typed.
#include "engine/typed_values.h"

#include "engine/field_values.h"
#include "engine/number_text.h"

namespace {

// Turns typed text into values a field can store, or into the code that says why not. Both number
// readers start from ScanDigits, which trims the digit ranges; ScanUnits then builds a scaled
// 64-bit integer, while NumberFieldText copies digits and so has no such limit. The two date
// readers, one led by a mask and one by a fixed layout, both finish with IsStorableDateTime.
// Outputs count only when the answer is kStoreDone.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a plain decimal number without its leading zeros and its
// trailing fraction zeros beyond the decimals; false when it is no number.
struct Digits {
  bool negative;
  bool zero;
  const char* integer;
  const char* integerEnd;
  const char* fraction;
  const char* fractionEnd;
};

// The ranges point into the caller's text, which must outlive d. With two decimals, "007.500"
// leaves "7" and "50"; with one decimal, "1.25" keeps both fraction digits, and the callers refuse
// it by that length.
bool ScanDigits(const char* text, uint8_t decimals, Digits* d) {
  PlainDecimal p;
  if (!ScanPlainDecimal(text, &p)) return false;
  d->negative = p.negative;
  d->integer = p.integer;
  d->integerEnd = p.integerEnd;
  d->fraction = p.fraction;
  d->fractionEnd = p.fractionEnd;
  while (d->integer < d->integerEnd && *d->integer == '0') ++d->integer;
  while (d->fractionEnd > d->fraction && d->fractionEnd[-1] == '0' && d->fractionEnd - d->fraction > decimals)
    --d->fractionEnd;
  // Tells a zero from other values so that NumberFieldText can drop the sign of "-0.00".
  d->zero = true;
  for (const char* q = d->integer; q < d->integerEnd; ++q) d->zero = d->zero && *q == '0';
  for (const char* q = d->fraction; q < d->fractionEnd; ++q) d->zero = d->zero && *q == '0';
  return true;
}

// The number of the mask token at a compiled position: its digits read.
uint32_t TokenValue(const char* line, size_t at, uint32_t digits) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < digits; ++i) v = v * 10 + static_cast<uint32_t>(line[at + i] - '0');
  return v;
}

}  // namespace

int ScanUnits(const char* text, uint8_t decimals, int64_t low, int64_t high, int64_t* units) {
  Digits d;
  if (!ScanDigits(text, decimals, &d)) return kStoreNotNumber;
  if (d.fractionEnd - d.fraction > decimals) return kStoreTooManyDecimals;
  // The magnitude in units; past 2^63 it is too large for any 64-bit form.
  uint64_t magnitude = 0;
  bool fits = true;
  auto digit = [&](uint32_t v) {
    // Tests before multiplying, so magnitude itself cannot wrap. With 922337203685477580 read so
    // far, a next digit 8 reaches 2^63 exactly and passes, while 9 is refused.
    if (magnitude > (kMagnitudeLimit - v) / 10) fits = false;
    else magnitude = magnitude * 10 + v;
  };
  for (const char* q = d.integer; q < d.integerEnd && fits; ++q) digit(static_cast<uint32_t>(*q - '0'));
  // Missing fraction digits count as zeros: "1.5" with two decimals becomes 150.
  for (uint32_t i = 0; i < decimals && fits; ++i)
    digit(d.fraction + i < d.fractionEnd ? static_cast<uint32_t>(d.fraction[i] - '0') : 0);
  if (!fits) return kStoreTooLarge;
  // 2^63 exists in int64_t only as a negative number, and negating it after a cast would overflow,
  // so this value is assigned directly.
  if (d.negative && magnitude == kMagnitudeLimit) {
    if (low > INT64_MIN) return kStoreTooLarge;
    *units = INT64_MIN;
    return kStoreDone;
  }
  if (magnitude >= kMagnitudeLimit) return kStoreTooLarge;
  const int64_t value = d.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value < low || value > high) return kStoreTooLarge;
  *units = value;
  return kStoreDone;
}

int NumberFieldText(const char* text, uint32_t width, uint8_t decimals, char* out, uint32_t* length) {
  Digits d;
  if (!ScanDigits(text, decimals, &d)) return kStoreNotNumber;
  const uint32_t integerDigits = static_cast<uint32_t>(d.integerEnd - d.integer);
  const uint32_t fractionDigits = static_cast<uint32_t>(d.fractionEnd - d.fraction);
  if (fractionDigits > decimals) return kStoreTooManyDecimals;
  const bool minus = d.negative && !d.zero;
  // An integer part trimmed to nothing still takes one place for its "0". "-0.5" with two decimals
  // needs 1 + 1 + 3 = 5 characters, "-0.50".
  const uint32_t needed = (minus ? 1 : 0) + (integerDigits > 0 ? integerDigits : 1) + (decimals > 0 ? 1u + decimals : 0);
  // Checked before the first write, so out never gets more than width characters and the
  // terminator.
  if (needed > width) return kStoreTooLarge;
  char* o = out;
  if (minus) *o++ = '-';
  if (integerDigits == 0) *o++ = '0';
  for (const char* q = d.integer; q < d.integerEnd; ++q) *o++ = *q;
  if (decimals > 0) {
    *o++ = '.';
    for (uint32_t i = 0; i < decimals; ++i) *o++ = i < fractionDigits ? d.fraction[i] : '0';
  }
  *o = '\0';
  *length = static_cast<uint32_t>(o - out);
  return kStoreDone;
}

bool IsStorableDateTime(const DateTimeParts& st) { return !IsInvalidDateTime(st) && st.year >= 1; }

int ScanMaskedDateTime(const char* line, const uint8_t* mask, DateTimeParts* st) {
  *st = DateTimeParts{};
  size_t length = 0;
  while (line[length] != '\0') ++length;
  size_t at = 0;
  for (uint32_t i = 0; i < kCompiledMaskSize && mask[i] != 0; ++i) {
    // A mask byte other than kMaskToken stands for one character of the line, which is passed over
    // without comparing it.
    if (mask[i] != kMaskToken) {
      ++at;
      continue;
    }
    if (++i >= kCompiledMaskSize) break;
    // The byte after kMaskToken packs the kind in its high four bits and the digit count in its
    // low four: 0x24 is kind 2 with four digits.
    const uint32_t kind = mask[i] >> 4, digits = mask[i] & 0x0F;
    if (at + digits > length) return kStoreBadDateTime;
    for (uint32_t k = 0; k < digits; ++k)
      if (!IsDigit(line[at + k])) return kStoreBadDateTime;
    const uint32_t v = TokenValue(line, at, digits);
    // A two-digit year of 00 is let through, as are zeros in the time.
    const bool zeroDate = (kind == kMaskDay || kind == kMaskMonth || (kind == kMaskYear && digits == 4)) && v == 0;
    if (zeroDate) return kStoreBadDateTime;
    at += digits;
  }
  if (ParseDateTime(line, mask, st) != 0 || !IsStorableDateTime(*st)) {
    *st = DateTimeParts{};
    return kStoreBadDateTime;
  }
  return kStoreDone;
}

bool ScanDateTime(const char* p, int32_t v[6]) {
  static constexpr char kSeparators[5] = {'-', '-', ' ', ':', ':'};
  for (int k = 0; k < 6; ++k) {
    // The blank has no test of its own, so date and hour may be parted by any white space that
    // ScanInt32 skips.
    if (k > 0 && kSeparators[k - 1] != ' ') {
      if (*p != kSeparators[k - 1]) return false;
      ++p;
    }
    p = ScanInt32(p, &v[k]);  // skips white space, as the blank of the format does
    if (p == nullptr) return false;
  }
  // Whatever follows the sixth number is not looked at.
  return true;
}

// The casts keep just 16 bits: a year of 67560 would come out as 2024. Check the ranges first
// where that matters, as ScanTypedDateTime does.
DateTimeParts ScannedParts(const int32_t v[6]) {
  DateTimeParts parts;
  parts.year = static_cast<uint16_t>(v[0]);
  parts.month = static_cast<uint16_t>(v[1]);
  parts.day = static_cast<uint16_t>(v[2]);
  parts.hour = static_cast<uint16_t>(v[3]);
  parts.minute = static_cast<uint16_t>(v[4]);
  parts.second = static_cast<uint16_t>(v[5]);
  return parts;
}

int ScanTypedDateTime(const char* text, DateTimeParts* st) {
  *st = DateTimeParts{};
  int32_t v[6];
  if (!ScanDateTime(text, v)) return kStoreBadDateTime;
  // These limits bound each number alone, so day 31 passes here in any month; IsStorableDateTime
  // then judges the parts together.
  const int32_t high[6] = {9999, 12, 31, 23, 59, 59};
  const int32_t low[6] = {1, 1, 1, 0, 0, 0};
  for (int k = 0; k < 6; ++k)
    if (v[k] < low[k] || v[k] > high[k]) return kStoreBadDateTime;
  const DateTimeParts parts = ScannedParts(v);
  if (!IsStorableDateTime(parts)) return kStoreBadDateTime;
  *st = parts;
  return kStoreDone;
}

int ScanLogical(const char* text, char* letter) {
  char c = text[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  // Empty text is refused here, before the loop would read past its terminator.
  if (c != 'T' && c != 'F' && c != 'Y' && c != 'N' && c != '?') return kStoreNotLogical;
  for (const char* p = text + 1; *p; ++p)
    if (*p != ' ') return kStoreNotLogical;
  *letter = c;
  return kStoreDone;
}
