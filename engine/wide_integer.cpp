// 128-bit arithmetic in two words. Division and decimal text go through the
// magnitude in 32-bit pieces, so every step is a 64-bit operation.
#include "engine/wide_integer.h"

namespace {

constexpr uint64_t kTop = uint64_t{1} << 63;

// The magnitude divided by a 32-bit divisor; the remainder through *rest.
WideInt DivideMagnitude(const WideInt& m, uint32_t divisor, uint64_t* rest) {
  WideInt q;
  q.high = m.high / divisor;
  uint64_t r = m.high % divisor;
  const uint64_t upper = (r << 32) | (m.low >> 32);
  const uint64_t q1 = upper / divisor;
  r = upper % divisor;
  const uint64_t lower = (r << 32) | (m.low & 0xFFFFFFFFu);
  const uint64_t q0 = lower / divisor;
  r = lower % divisor;
  q.low = (q1 << 32) | q0;
  *rest = r;
  return q;
}

bool IsZero(const WideInt& v) { return v.low == 0 && v.high == 0; }

}  // namespace

WideInt WideFromInt64(int64_t value) {
  WideInt w;
  w.low = static_cast<uint64_t>(value);
  w.high = value < 0 ? ~uint64_t{0} : 0;
  return w;
}

bool WideIsNegative(const WideInt& value) { return (value.high & kTop) != 0; }

bool WideAdd(const WideInt& a, const WideInt& b, WideInt* sum) {
  WideInt s;
  s.low = a.low + b.low;
  s.high = a.high + b.high + (s.low < a.low ? 1 : 0);
  // Operands of one sign give a sum of another: beyond the range.
  if (WideIsNegative(a) == WideIsNegative(b) && WideIsNegative(s) != WideIsNegative(a)) return false;
  *sum = s;
  return true;
}

bool WideTimesTenPlus(WideInt* value, uint32_t digit) {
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

WideInt WideNegate(const WideInt& value) {
  WideInt n{~value.low + 1, ~value.high};
  if (n.low == 0) ++n.high;
  return n;
}

int WideCompare(const WideInt& a, const WideInt& b) {
  const bool na = WideIsNegative(a), nb = WideIsNegative(b);
  if (na != nb) return na ? -1 : 1;
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  return 0;
}

WideInt WideDivideRounded(const WideInt& value, uint32_t divisor) {
  const bool negative = WideIsNegative(value);
  const WideInt magnitude = negative ? WideNegate(value) : value;
  uint64_t rest = 0;
  WideInt q = DivideMagnitude(magnitude, divisor, &rest);
  if (2 * rest >= divisor) WideAdd(q, WideInt{1, 0}, &q);
  return negative ? WideNegate(q) : q;
}

uint32_t WideText(const WideInt& value, uint8_t decimals, char* out) {
  const bool negative = WideIsNegative(value);
  WideInt m = negative ? WideNegate(value) : value;
  char digits[kWideTextSize];
  uint32_t n = 0;
  // Digits from the lowest, at least one before the point.
  while (!IsZero(m) || n <= decimals) {
    uint64_t rest = 0;
    m = DivideMagnitude(m, 10, &rest);
    digits[n++] = static_cast<char>('0' + rest);
  }
  uint32_t length = 0;
  if (negative) out[length++] = '-';
  for (uint32_t i = n; i-- > 0;) {
    out[length++] = digits[i];
    if (i == decimals && decimals > 0) out[length++] = '.';
  }
  out[length] = '\0';
  return length;
}
