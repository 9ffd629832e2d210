// Decimal text to scaled integers and back, hexadecimal text to an integer,
// and the integer scanning and formatting the field values use in place of
// the C library's scanf and printf. Pure computation; arithmetic on
// out-of-range input wraps (two's complement) or saturates as each function
// says, and never invokes undefined behaviour.
#pragma once

#include <cstdint>

// FormatScaledNumber writes at most 63 characters and a terminator.
inline constexpr uint32_t kScaledTextSize = 64;

// The number in text in units of 10^-decimals, truncated; default for an
// empty or all-blank text.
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
