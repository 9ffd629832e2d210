// Keys in each format's own encoding, from an expression's value and from
// typed text, and back to text for listings:
//   texts        the bytes, blank-padded or cut to the key length (all formats);
//   numbers      FoxPro: the big-endian double with the sign bit set, or every
//                bit inverted when negative (so that bytes sort as numbers);
//                .NDX: the little-endian double; .MDX: 12-byte decimal (an
//                exponent byte 0x34 + digits before the point, a byte of the
//                digit count << 2 | 1 with 0x80 for negative, 10 bytes of
//                packed digits); .NTX: STR text with leading zeros, a negative
//                number's digits d written as 0x2C - d;
//   dates        the Julian day as each format writes numbers (FoxPro's
//                sortable double, the doubles of .NDX and .MDX), DTOS text
//                in .NTX; an empty date is day 0 (blanks in .NTX).
#pragma once

#include <cstdint>

#include "engine/index_file.h"

// The key of v for tag; false when v's type has no key form in the format
// or for the tag's key type.
bool EncodeIndexKey(const IndexFile& ix, const IndexTag& tag, const ExprValue& v, uint8_t* key);
// The key to seek for typed text: texts as typed, numbers read as decimal
// text, dates as yyyymmdd digits; false when the text is no such value.
bool IndexKeyFromText(const IndexFile& ix, const IndexTag& tag, const char* text, uint8_t* key);
// The key as text (at most 2 * kIndexKeyMax characters and a terminator):
// texts without their trailing blanks, numbers in shortest form, dates as
// yyyymmdd (blank for day 0).
void IndexKeyText(const IndexFile& ix, const IndexTag& tag, const uint8_t* key, char* out);

double GetLeDouble(const uint8_t* bytes);
void PutLeDouble(uint8_t* bytes, double value);
double BcdToDouble(const uint8_t* bcd);
// The order of two 12-byte decimal keys, from their digits (no rounding:
// equal keys compare equal on every processor).
int CompareBcd(const uint8_t* a, const uint8_t* b);
void DoubleToBcd(double value, uint8_t* bcd);
