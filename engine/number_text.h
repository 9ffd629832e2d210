// Decimal text to scaled integers and back, hexadecimal text to an integer,
// and the integer scanning and formatting the field values use in place of
// the C library's scanf and printf. Pure computation; arithmetic on
// out-of-range input wraps (two's complement) or saturates as each function
// says, and never invokes undefined behaviour.
#pragma once

#include <cstdint>

// FormatScaledNumber writes at most 63 characters and a terminator.
inline constexpr uint32_t kScaledTextSize = 64;

// Magnitudes of decimal readers: once past 2^63 (the magnitude of INT64_MIN)
// a magnitude stays there, so that the sign applied at the end saturates at
// INT64_MIN or INT64_MAX instead of wrapping.
inline constexpr uint64_t kMagnitudeLimit = uint64_t{1} << 63;
inline uint64_t MagnitudeDigit(uint64_t magnitude, uint32_t digit) {
  return magnitude > (kMagnitudeLimit - digit) / 10 ? kMagnitudeLimit : magnitude * 10 + digit;
}
inline int64_t SignedMagnitude(uint64_t magnitude, bool negative) {
  if (negative) return magnitude >= kMagnitudeLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  return magnitude >= kMagnitudeLimit ? INT64_MAX : static_cast<int64_t>(magnitude);
}

// The number in text in units of 10^-decimals, truncated; default for an
// empty or all-blank text; INT64_MIN or INT64_MAX when it does not fit.
int64_t ParseScaledNumber(const char* text, uint8_t decimals, int64_t fallback);
// Right-aligned text of value read in units of 10^-decimals, in width (at
// most 62) characters or more when the value needs them. Answers out.
char* FormatScaledNumber(char* out, uint32_t width, int64_t value, uint8_t decimals);
// Hexadecimal digits to a value; fallback when any other character occurs;
// 0 for an empty text.
int64_t ParseHex(const char* text, int64_t fallback);

// Like scanf's %d / %lld: skips white space, reads an optional sign and at
// least one digit; values beyond the type's range saturate. Answers the
// position after the number, or null when no number is there.
const char* ScanInt64(const char* text, int64_t* value);
const char* ScanInt32(const char* text, int32_t* value);
// Like printf's "%*lld": value right-aligned in width characters (more when
// needed). Answers the number of characters written (terminator not counted).
uint32_t FormatInt64(char* out, int64_t value, uint32_t width);
// "00" to "99", two characters each: the digits of n at 2 * n.
extern const char kDigitPairs[201];

// The parts of a plain decimal number: an optional sign, digits, and an
// optional point with digits after it, at least one digit in all, then only
// blanks. The ranges point into the text scanned.
struct PlainDecimal {
  bool negative;
  const char* integer;
  const char* integerEnd;
  const char* fraction;
  const char* fractionEnd;
};
// False when text is not a plain decimal number (d is then undefined).
bool ScanPlainDecimal(const char* text, PlainDecimal* d);
