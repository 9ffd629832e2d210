// Key encodings of the five formats (index_keys.h has the rules).
#include "engine/index_keys.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsFox(const IndexFile& ix) {
  return ix.format == kIndexCdx || ix.format == kIndexIdxCompact || ix.format == kIndexIdxStandard;
}

void PutSortableDouble(uint8_t* key, double value) {
  if (value == 0) value = 0;  // -0 sorts as 0
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  for (int i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

double GetSortableDouble(const uint8_t* key) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | key[i];
  bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

// The number as STR would give it: right-aligned in width with decimals,
// false when it does not fit.
bool FixedText(double value, uint32_t width, uint32_t decimals, char* out) {
  char digits[400];
  if (!std::isfinite(value) || std::fabs(value) >= 1e300) return false;
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                    static_cast<int>(decimals));
  if (error != std::errc()) return false;
  const uint32_t length = static_cast<uint32_t>(end - digits);
  if (length > width) return false;
  std::memset(out, ' ', width - length);
  std::memcpy(out + width - length, digits, length);
  return true;
}

// Clipper's number key: the magnitude with leading zeros; a negative
// number's digits d as 0x2C - d, so that it sorts below every positive one
// and a larger magnitude lower.
void NtxNumberKey(double value, uint32_t width, uint32_t decimals, uint8_t* key) {
  const bool negative = value < 0;
  char text[kIndexKeyMax + 1];
  if (!FixedText(std::fabs(value), width, decimals, text)) std::memset(text, '9', width);
  for (uint32_t i = 0; i < width; ++i) {
    char c = text[i] == ' ' ? '0' : text[i];
    if (negative && c >= '0' && c <= '9') c = static_cast<char>(0x2C - (c - '0'));
    key[i] = static_cast<uint8_t>(c);
  }
}

double NtxNumberValue(const uint8_t* key, uint32_t width) {
  char text[kIndexKeyMax + 1] = {};
  bool negative = false;
  uint32_t n = 0;
  for (uint32_t i = 0; i < width; ++i) {
    char c = static_cast<char>(key[i]);
    if (c >= 0x22 && c <= 0x2C) {
      negative = true;
      c = static_cast<char>('0' + (0x2C - c));
    }
    if ((c >= '0' && c <= '9') || c == '.') text[n++] = c;
  }
  double value = 0;
  std::from_chars(text, text + n, value);
  return negative ? -value : value;
}

void DtosText(double julian, char* out) {
  if (!(julian > 0 && julian < 1e8)) {
    std::memset(out, ' ', 8);
    return;
  }
  int32_t y, m, d;
  CalendarDate(static_cast<int32_t>(julian), &y, &m, &d);
  int32_t v = y;
  for (int i = 3; i >= 0; --i, v /= 10) out[i] = static_cast<char>('0' + v % 10);
  out[4] = static_cast<char>('0' + m / 10);
  out[5] = static_cast<char>('0' + m % 10);
  out[6] = static_cast<char>('0' + d / 10);
  out[7] = static_cast<char>('0' + d % 10);
}

bool NumberKey(const IndexFile& ix, const IndexTag& tag, double value, uint8_t* key) {
  if (IsFox(ix)) {
    if (tag.keyLength != 8) return false;
    PutSortableDouble(key, value);
    return true;
  }
  switch (ix.format) {
    case kIndexNdx:
      if (tag.keyLength != 8 || tag.keyType == 'C') return false;
      PutLeDouble(key, value);
      return true;
    case kIndexMdx:
      if (tag.keyLength != 12 || tag.keyType != 'N') return false;
      DoubleToBcd(value, key);
      return true;
    case kIndexNtx:
      NtxNumberKey(value, tag.keyLength, tag.decimals, key);
      return true;
    default:
      return false;
  }
}

bool DateKey(const IndexFile& ix, const IndexTag& tag, double julian, uint8_t* key) {
  if (IsFox(ix)) return NumberKey(ix, tag, julian, key);
  switch (ix.format) {
    case kIndexNdx:
      return NumberKey(ix, tag, julian, key);
    case kIndexMdx:
      if (tag.keyLength != 8 || tag.keyType != 'D') return false;
      PutLeDouble(key, julian);
      return true;
    case kIndexNtx: {
      if (tag.keyLength < 8) return false;
      char text[8];
      DtosText(julian, text);
      std::memset(key, ' ', tag.keyLength);
      std::memcpy(key, text, 8);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

double GetLeDouble(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

void PutLeDouble(uint8_t* bytes, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

namespace {

// A decimal key as sign, exponent and its significant digits.
struct Decimal {
  int sign;            // -1, 0, 1
  int32_t exponent;    // the value is 0.d1d2… × 10^exponent
  uint8_t digits[20];
  uint32_t count;
};

Decimal DecodeBcd(const uint8_t* bcd) {
  Decimal d{};
  uint32_t count = (bcd[1] >> 2) & 0x1F;
  if (count > 20) count = 20;
  int32_t exponent = static_cast<int32_t>(bcd[0]) - 0x34;
  uint32_t i = 0;
  auto digit = [&](uint32_t k) {
    const uint8_t byte = bcd[2 + k / 2];
    const uint8_t v = k % 2 == 0 ? byte >> 4 : byte & 0x0F;
    return static_cast<uint8_t>(v > 9 ? 9 : v);
  };
  while (i < count && digit(i) == 0) ++i, --exponent;  // leading zeros
  for (; i < count; ++i) d.digits[d.count++] = digit(i);
  while (d.count > 0 && d.digits[d.count - 1] == 0) --d.count;
  if (d.count == 0) return d;
  d.sign = (bcd[1] & 0x80) != 0 ? -1 : 1;
  d.exponent = exponent;
  return d;
}

}  // namespace

int CompareBcd(const uint8_t* a, const uint8_t* b) {
  const Decimal x = DecodeBcd(a), y = DecodeBcd(b);
  if (x.sign != y.sign) return x.sign < y.sign ? -1 : 1;
  if (x.sign == 0) return 0;
  int c = 0;
  if (x.exponent != y.exponent) {
    c = x.exponent < y.exponent ? -1 : 1;
  } else {
    for (uint32_t i = 0; c == 0 && i < 20; ++i) {
      const uint8_t p = i < x.count ? x.digits[i] : 0, q = i < y.count ? y.digits[i] : 0;
      if (p != q) c = p < q ? -1 : 1;
    }
  }
  return x.sign < 0 ? -c : c;
}

double BcdToDouble(const uint8_t* bcd) {
  // The digits as decimal text read back with correct rounding, the same
  // double on every processor.
  const Decimal d = DecodeBcd(bcd);
  if (d.sign == 0) return 0;
  char text[48];
  char* at = text;
  if (d.sign < 0) *at++ = '-';
  for (uint32_t i = 0; i < d.count; ++i) *at++ = static_cast<char>('0' + d.digits[i]);
  *at++ = 'e';
  auto [end, error] = std::to_chars(at, text + sizeof text, d.exponent - static_cast<int32_t>(d.count));
  double value = 0;
  std::from_chars(text, end, value);
  return value;
}

void DoubleToBcd(double value, uint8_t* bcd) {
  std::memset(bcd, 0, 12);
  bcd[0] = 0x34;
  bcd[1] = (1 << 2) | 1;
  if (!std::isfinite(value) || value == 0) return;
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 14);
  if (error != std::errc()) return;
  *end = '\0';
  // d.ddddde±x: the digits, then the exponent.
  char digits[21];
  uint32_t count = 0;
  const char* p = text;
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && count < 20) digits[count++] = *p;
  int32_t exponent = 0;
  if (*p == 'e') std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;
  const int32_t stored = 0x34 + exponent + 1;
  if (stored < 0 || stored > 255) return;
  bcd[0] = static_cast<uint8_t>(stored);
  bcd[1] = static_cast<uint8_t>(count << 2 | 1 | (value < 0 ? 0x80 : 0));
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t digit = static_cast<uint8_t>(digits[i] - '0');
    bcd[2 + i / 2] |= i % 2 == 0 ? static_cast<uint8_t>(digit << 4) : digit;
  }
}

bool EncodeIndexKey(const IndexFile& ix, const IndexTag& tag, const ExprValue& v, uint8_t* key) {
  switch (v.type) {
    case kExprText: {
      if (tag.keyType != 'C') return false;
      const uint32_t n = v.length < tag.keyLength ? v.length : tag.keyLength;
      std::memcpy(key, v.text, n);
      std::memset(key + n, ' ', tag.keyLength - n);
      return true;
    }
    case kExprNumber:
      return tag.keyType == 'N' && NumberKey(ix, tag, v.number, key);
    case kExprDate:
      return tag.keyType == 'D' && DateKey(ix, tag, v.number, key);
    case kExprLogical:
      if (tag.keyType != 'C' || !IsFox(ix)) return false;
      std::memset(key, ' ', tag.keyLength);
      key[0] = v.logical ? 'T' : 'F';
      return true;
    default:
      return false;
  }
}

bool IndexKeyFromText(const IndexFile& ix, const IndexTag& tag, const char* text, uint8_t* key) {
  ExprValue v;
  const size_t length = std::strlen(text);
  if (tag.keyType == 'C') {
    v.type = kExprText;
    v.length = static_cast<uint16_t>(length < kExprTextMax ? length : kExprTextMax);
    std::memcpy(v.text, text, v.length);
    return EncodeIndexKey(ix, tag, v, key);
  }
  const char* start = text;
  while (*start == ' ') ++start;
  const char* end = text + length;
  while (end > start && end[-1] == ' ') --end;
  if (tag.keyType == 'N') {
    v.type = kExprNumber;
    auto [stop, error] = std::from_chars(start + (*start == '+' ? 1 : 0), end, v.number);
    if (error != std::errc() || stop != end) return false;
    return EncodeIndexKey(ix, tag, v, key);
  }
  v.type = kExprDate;
  if (end - start != 8) return false;
  int32_t parts[3] = {};
  const int widths[3] = {4, 2, 2};
  const char* p = start;
  for (int i = 0; i < 3; ++i)
    for (int w = 0; w < widths[i]; ++w, ++p) {
      if (*p < '0' || *p > '9') return false;
      parts[i] = parts[i] * 10 + (*p - '0');
    }
  v.number = JulianDay(parts[0], parts[1], parts[2]);
  if (v.number == 0) return false;
  return EncodeIndexKey(ix, tag, v, key);
}

void IndexKeyText(const IndexFile& ix, const IndexTag& tag, const uint8_t* key, char* out) {
  if (tag.keyType == 'C' || (ix.format == kIndexNtx && tag.keyType == 'D')) {
    uint32_t n = tag.keyLength;
    while (n > 0 && key[n - 1] == ' ') --n;
    std::memcpy(out, key, n);
    out[n] = '\0';
    return;
  }
  double value = 0;
  if (IsFox(ix)) value = GetSortableDouble(key);
  else if (ix.format == kIndexNtx) value = NtxNumberValue(key, tag.keyLength);
  else if (ix.format == kIndexMdx && tag.keyType == 'N') value = BcdToDouble(key);
  else value = GetLeDouble(key);
  if (tag.keyType == 'D') {
    DtosText(value, out);
    out[value > 0 && value < 1e8 ? 8 : 0] = '\0';
    return;
  }
  auto [end, error] = std::to_chars(out, out + 2 * kIndexKeyMax, value);
  *(error == std::errc() ? end : out) = '\0';
}
