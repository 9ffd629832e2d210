// A signed 128-bit integer of two 64-bit words, for the column totals: the
// sum of any number of values of 20 digits, or of 64-bit integers, over up
// to 2^32 records never leaves it. Written out here because 32-bit targets
// have no 128-bit integer type. Every operation that could leave the range
// answers false instead of wrapping.
#pragma once

#include <cstdint>

struct WideInt {
  uint64_t low = 0;
  uint64_t high = 0;  // two's complement: the sign is the top bit
};

WideInt WideFromInt64(int64_t value);
bool WideIsNegative(const WideInt& value);
// a + b into *sum; false (nothing written) when the sum leaves 128 bits.
bool WideAdd(const WideInt& a, const WideInt& b, WideInt* sum);
// value × 10 + digit (value not negative); false on overflow.
bool WideTimesTenPlus(WideInt* value, uint32_t digit);
WideInt WideNegate(const WideInt& value);
// -1, 0 or 1.
int WideCompare(const WideInt& a, const WideInt& b);
// The value divided by divisor (1 … 2^32 - 1), rounded half away from zero.
WideInt WideDivideRounded(const WideInt& value, uint32_t divisor);
// The value read in units of 10^-decimals as decimal text: [-]digits, a
// point and the decimals when there are any. out holds at least
// kWideTextSize bytes. Answers the length.
inline constexpr uint32_t kWideTextSize = 300;  // 39 digits, 255 decimals, the sign, point and "0"
uint32_t WideText(const WideInt& value, uint8_t decimals, char* out);
