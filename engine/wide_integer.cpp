// 128-bit arithmetic in two words. Division and decimal text go through the
// magnitude in 32-bit pieces, so every step is a 64-bit operation.
#include "engine/wide_integer.h"

namespace {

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
