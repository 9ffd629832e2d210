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

// The small operations are inline: the totals call them for every value.
inline WideInt WideFromInt64(int64_t value) {
  return WideInt{static_cast<uint64_t>(value), value < 0 ? ~uint64_t{0} : 0};
}
inline bool WideIsNegative(const WideInt& value) { return (value.high >> 63) != 0; }
// a + b into *sum; false (nothing written) when the sum leaves 128 bits.
inline bool WideAdd(const WideInt& a, const WideInt& b, WideInt* sum) {
  WideInt s;
  s.low = a.low + b.low;
  s.high = a.high + b.high + (s.low < a.low ? 1 : 0);
  // Operands of one sign give a sum of another: beyond the range.
  if (WideIsNegative(a) == WideIsNegative(b) && WideIsNegative(s) != WideIsNegative(a)) return false;
  *sum = s;
  return true;
}
// value × 10 + digit (value not negative); false on overflow.
inline bool WideTimesTenPlus(WideInt* value, uint32_t digit) {
  // 10v = 8v + 2v. From 2^124 on, 10v passes 2^127 anyway; below it 8v
  // keeps clear of the sign bit, and the sums are checked.
  if (value->high >> 60 != 0) return false;
  const WideInt eight{value->low << 3, (value->high << 3) | (value->low >> 61)};
  const WideInt two{value->low << 1, (value->high << 1) | (value->low >> 63)};
  WideInt ten;
  if (!WideAdd(eight, two, &ten) || !WideAdd(ten, WideInt{digit, 0}, &ten) || WideIsNegative(ten)) return false;
  *value = ten;
  return true;
}
inline WideInt WideNegate(const WideInt& value) {
  WideInt n{~value.low + 1, ~value.high};
  if (n.low == 0) ++n.high;
  return n;
}
// -1, 0 or 1.
inline int WideCompare(const WideInt& a, const WideInt& b) {
  const bool na = WideIsNegative(a), nb = WideIsNegative(b);
  if (na != nb) return na ? -1 : 1;
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  return 0;
}
// The value divided by divisor (1 … 2^32 - 1), rounded half away from zero.
WideInt WideDivideRounded(const WideInt& value, uint32_t divisor);
// The value read in units of 10^-decimals as decimal text: [-]digits, a
// point and the decimals when there are any. out holds at least
// kWideTextSize bytes. Answers the length.
inline constexpr uint32_t kWideTextSize = 300;  // 39 digits, 255 decimals, the sign, point and "0"
uint32_t WideText(const WideInt& value, uint8_t decimals, char* out);
