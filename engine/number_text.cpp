// Decimal and hexadecimal number text. Integers are built in unsigned 64-bit
// arithmetic; decimal readers saturate (scaled numbers at INT64_MIN and
// INT64_MAX, the scanners like the C library's strtoll), hexadecimal text
// keeps its low 64 bits.
#include "engine/number_text.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Besides the blank this takes tab, line feed, vertical tab, form feed and carriage return,
// whatever the C locale is.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Answers text as an integer scaled by 10 to the power decimals: with decimals 2, "1.5" gives 150
// and "-12.349" gives -1234. Fallback is for empty or all-blank text alone; text that starts with
// any other unusable character gives 0.
int64_t ParseScaledNumber(const char* text, uint8_t decimals, int64_t fallback) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p == '\0') return fallback;

  bool negative = false;
  bool inFraction = false;
  uint32_t fractionDigits = 0;
  uint64_t value = 0;
  // Blanks, signs and the point are accepted only before the first
  // significant character; after it they end the number.
  bool significant = false;
  for (; *p != '\0'; ++p) {
    char c = *p;
    if (!significant && c == ' ') continue;
    if (!significant && c == '+') { significant = true; continue; }
    if (!significant && c == '-') { negative = true; significant = true; continue; }
    if (c == '.') {
      if (inFraction) break;
      inFraction = true;
      significant = true;
      continue;
    }
    if (!IsDigit(c)) break;
    significant = true;
    if (inFraction) {
      // Further digits are cut off, not rounded, and with decimals 0 the first digit after the
      // point already ends the number.
      if (fractionDigits >= decimals) break;  // truncate beyond the decimals
      ++fractionDigits;
    }
    value = MagnitudeDigit(value, static_cast<uint32_t>(c - '0'));
  }
  // Supplies the decimals the text left out, so "7" with decimals 2 becomes 700. A zero stays zero
  // at any scale, so it skips the loop.
  for (uint32_t i = fractionDigits; i < decimals && value != 0; ++i) value = MagnitudeDigit(value, 0);
  return SignedMagnitude(value, negative);
}

// Right-aligns value with its point put back: -1234 with decimals 2 and width 8 gives "  -12.34".
// Width is a minimum for the digits and sign, so out may need more than width + 1 bytes;
// kScaledTextSize bytes are enough.
char* FormatScaledNumber(char* out, uint32_t width, int64_t value, uint8_t decimals) {
  if (width > 62) width = 62;
  bool minusPending = value < 0;
  // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit an
  // int64_t.
  uint64_t rest = minusPending ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);

  // Built from the right end of a scratch buffer.
  char scratch[kScaledTextSize];
  uint32_t end = kScaledTextSize - 1;
  uint32_t pos = end;
  uint32_t written = 0;
  bool fractionPending = decimals > 0;
  bool integerDigit = false;
  // Remaining digits keep the loop going past width. Stopping at pos 1 leaves one place free for
  // the minus sign written after the loop.
  while ((written < width || rest != 0) && pos > 1) {
    char c;
    if (fractionPending) {
      if (written == decimals) {
        c = '.';
        fractionPending = false;
      } else {
        c = static_cast<char>('0' + rest % 10);
        rest /= 10;
      }
    } else if (rest != 0) {
      c = static_cast<char>('0' + rest % 10);
      rest /= 10;
      // Once a digit stands before the point, no leading zero is added; a value below one gets one
      // if width has room, as in "0.05".
      integerDigit = true;
    } else if (!integerDigit) {
      c = '0';
      integerDigit = true;
    } else if (minusPending) {
      c = '-';
      minusPending = false;
    } else {
      c = ' ';
    }
    scratch[--pos] = c;
    ++written;
  }
  // The digits filled the width before the sign had its turn: -1234 with decimals 2 and width 5
  // gives the six characters "-12.34".
  if (minusPending) scratch[--pos] = '-';
  std::memcpy(out, scratch + pos, end - pos);
  out[end - pos] = '\0';
  return out;
}

// The whole text must be hex digits: a sign, a blank or an "0x" prefix gives fallback. Empty text
// gives 0, and sixteen F digits give -1.
int64_t ParseHex(const char* text, int64_t fallback) {
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    uint32_t digit;
    if (IsDigit(c)) digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else return fallback;
    value = (value << 4) | digit;
  }
  return static_cast<int64_t>(value);
}

// Answers the position after the last digit, so a caller can go on reading there, or null with
// value left unset when no digit follows the optional sign.
const char* ScanInt64(const char* text, int64_t* value) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!IsDigit(*p)) return nullptr;
  // The negative side reaches one further, so INT64_MIN is read exactly.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; IsDigit(*p); ++p) {
    uint64_t digit = static_cast<uint64_t>(*p - '0');
    // Tests before multiplying, so the product cannot wrap. Once at the limit, the magnitude stays
    // there while the remaining digits are still consumed.
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  *value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return p;
}

// Clamps to the 32-bit range and still answers the end of all digits: "3000000000" gives
// 2147483647.
const char* ScanInt32(const char* text, int32_t* value) {
  int64_t wide;
  const char* end = ScanInt64(text, &wide);
  if (end == nullptr) return nullptr;
  if (wide > INT32_MAX) wide = INT32_MAX;
  if (wide < INT32_MIN) wide = INT32_MIN;
  *value = static_cast<int32_t>(wide);
  return end;
}

// Splits the text without converting it, so digits of any count are kept. The pointers in d point
// into the caller's text and last as long as it does. Trailing blanks are accepted, leading blanks
// and exponents are not; d is partly filled even when the answer is false.
bool ScanPlainDecimal(const char* p, PlainDecimal* d) {
  d->negative = false;
  if (*p == '+' || *p == '-') d->negative = *p++ == '-';
  d->integer = p;
  while (IsDigit(*p)) ++p;
  // Without a point the fraction is an empty range here, not a null pointer.
  d->integerEnd = d->fraction = d->fractionEnd = p;
  if (*p == '.') {
    d->fraction = ++p;
    while (IsDigit(*p)) ++p;
    d->fractionEnd = p;
  }
  // One side of the point may be empty, as in "5." or ".5", but not both.
  if (d->integer == d->integerEnd && d->fraction == d->fractionEnd) return false;
  while (*p == ' ') ++p;
  return *p == '\0';
}

// The two digits of n stand at 2n and 2n + 1; the last byte is the terminating zero.
const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Pads on the left to width but never cuts a longer number, so out needs the larger of width and
// 20, plus one byte for the end. Answers the length without that byte.
uint32_t FormatInt64(char* out, int64_t value, uint32_t width) {
  // Digits two at a time from a table, straight into place: this runs for
  // every I and N field of every record the grid or an export shows.
  static constexpr uint64_t kPowers[20] = {1u,
                                           10u,
                                           100u,
                                           1000u,
                                           10000u,
                                           100000u,
                                           1000000u,
                                           10000000u,
                                           100000000u,
                                           1000000000u,
                                           10000000000u,
                                           100000000000u,
                                           1000000000000u,
                                           10000000000000u,
                                           100000000000000u,
                                           1000000000000000u,
                                           10000000000000000u,
                                           100000000000000000u,
                                           1000000000000000000u,
                                           10000000000000000000u};
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The digits from the bits: 1233 / 4096 is just above log10(2), so this
  // is the count of a number of that many bits or one more.
  // (Zero counts as one, which has the one digit.)
  const uint64_t counted = magnitude | 1;
  const uint32_t bits = 64 - static_cast<uint32_t>(__builtin_clzll(counted));
  // Both 999 and 1000 have 10 bits and guess 3; comparing with kPowers[3] then gives 3 and 4
  // digits. At 64 bits the guess is 19, the table's last index.
  const uint32_t guess = (bits * 1233) >> 12;
  const uint32_t digits = guess + (counted >= kPowers[guess] ? 1 : 0);
  const uint32_t count = digits + (value < 0 ? 1 : 0);
  uint32_t length = 0;
  for (uint32_t pad = count; pad < width; ++pad) out[length++] = ' ';
  if (value < 0) out[length++] = '-';
  // The exact digit count is reserved first, then filled backwards from its end: 12345 writes
  // "45", "23" and last "1".
  length += digits;
  char* at = out + length;
  while (magnitude >= 100) {
    const uint32_t pair = static_cast<uint32_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const uint32_t pair = static_cast<uint32_t>(magnitude) * 2;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  out[length] = '\0';
  return length;
}
