// Standard value forms. Numbers are handled as digit strings, so a field of
// any width (up to 255 digits) is stored exactly and nothing overflows.
#include "engine/standard_forms.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/field_values.h"
#include "engine/number_text.h"

namespace {

constexpr uint32_t kTextLimit = kFieldTextSize - 1;

uint8_t* BytesOf(const DbfTable& t) { return t.recordBuffer + t.currentField->offset; }

void StoreDouble(DbfTable& t, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  uint8_t* p = BytesOf(t);
  for (uint32_t i = 0; i < 8 && i < t.currentField->length; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

uint32_t PaddedFieldText(const DbfTable& t, char* out) {
  const FieldDesc& f = *t.currentField;
  const uint8_t* bytes = BytesOf(t);
  const uint32_t w = f.length < kTextLimit ? f.length : kTextLimit;
  // One pass: NUL shown as a blank, and the end of the last character that
  // is neither, so that the trailing blanks drop out.
  uint32_t end = 0;
  for (uint32_t i = 0; i < w; ++i) {
    const uint8_t c = bytes[i];
    out[i] = c == 0 ? ' ' : static_cast<char>(c);
    if (c != ' ' && c != 0) end = i + 1;
  }
  out[end] = '\0';
  return end;
}

int StoreStandardNumber(DbfTable& t, const char* p) {
  const FieldDesc& f = *t.currentField;
  char text[3 * 256];
  uint32_t n = 0;
  if (const int code = NumberFieldText(p, f.length, f.decimals, text, &n); code != kStoreDone) return code;
  uint8_t* bytes = BytesOf(t);
  std::memset(bytes, ' ', f.length - n);
  std::memcpy(bytes + f.length - n, text, n);
  return kStoreDone;
}

int StoreDoubleText(DbfTable& t, const char* p) {
  size_t n = std::strlen(p);
  while (n > 0 && p[n - 1] == ' ') --n;
  double d = 0;
  const char* start = *p == '+' ? p + 1 : p;
  const auto [end, error] = std::from_chars(start, p + n, d);
  if (error == std::errc::result_out_of_range) return kStoreTooLarge;
  // A double field holds numbers: no "nan", no "inf".
  if (error != std::errc() || end != p + n || !std::isfinite(d)) return kStoreNotNumber;
  StoreDouble(t, d);
  return kStoreDone;
}

int StoreBlockText(DbfTable& t, const char* p) {
  int64_t block = 0;
  if (*p != '#') return kStoreRefused;
  const char* digits = p + 1;
  const char* end = digits + std::strlen(digits);
  while (end > digits && end[-1] == ' ') --end;
  const auto [stop, error] = std::from_chars(digits, end, block);
  if (error != std::errc() || stop != end || block < 0 || block > UINT32_MAX) return kStoreRefused;
  StandardSetBlockNumber(t, t.currentField->form, block);
  return kStoreDone;
}

void StorePaddedText(DbfTable& t, const char* text) {
  const FieldDesc& f = *t.currentField;
  uint32_t n = static_cast<uint32_t>(std::strlen(text));
  if (n > f.length) n = f.length;
  uint8_t* bytes = BytesOf(t);
  std::memcpy(bytes, text, n);
  std::memset(bytes + n, ' ', f.length - n);
}

int64_t StandardBlockNumber(const DbfTable& t, FieldForm form) {
  const FieldDesc& f = *t.currentField;
  const uint8_t* p = BytesOf(t);
  if (form == kFormMemoU32 || form == kFormObjectU32)
    return static_cast<int64_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
  uint32_t i = 0;
  while (i < f.length && p[i] == ' ') ++i;
  int64_t block = 0;
  uint32_t digits = 0;
  for (; i < f.length && p[i] >= '0' && p[i] <= '9'; ++i, ++digits)
    if (digits < 18) block = block * 10 + (p[i] - '0');
  while (i < f.length && (p[i] == ' ' || p[i] == 0)) ++i;
  // Anything but digits between blanks is no block number.
  return i == f.length && digits <= 18 ? block : 0;
}

void StandardSetBlockNumber(DbfTable& t, FieldForm form, int64_t block) {
  const FieldDesc& f = *t.currentField;
  uint8_t* p = BytesOf(t);
  if (form == kFormMemoU32 || form == kFormObjectU32) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(block) >> (8 * i));
    return;
  }
  std::memset(p, ' ', f.length);
  if (block <= 0) return;
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, block);
  const uint32_t n = static_cast<uint32_t>(end - digits);
  if (n > f.length) return;
  std::memcpy(p + f.length - n, digits, n);
}

bool IsUnreadableNumber(const DbfTable& t) {
  if (t.currentField == nullptr || t.recordBuffer == nullptr) return false;
  const FieldDesc& f = *t.currentField;
  if (f.form != kFormNumberText) return false;
  // The shape of a plain decimal after any leading blanks: a sign, digits, a
  // point and digits (at least one digit in all), then blanks up to the end
  // of the field or a NUL, which ends the text. All blanks read as 0.
  const uint8_t* p = BytesOf(t);
  uint32_t i = 0;
  while (i < f.length && p[i] == ' ') ++i;
  if (i == f.length) return false;
  const uint32_t end = f.length - i > kTextLimit ? i + kTextLimit : f.length;
  auto isDigit = [p](uint32_t at) { return p[at] >= '0' && p[at] <= '9'; };
  if (p[i] == '+' || p[i] == '-') ++i;
  const uint32_t first = i;
  while (i < end && isDigit(i)) ++i;
  uint32_t digits = i - first;
  if (i < end && p[i] == '.') {
    const uint32_t fraction = ++i;
    while (i < end && isDigit(i)) ++i;
    digits += i - fraction;
  }
  if (digits == 0) return true;
  while (i < end && p[i] == ' ') ++i;
  return i < end && p[i] != 0;
}

uint32_t ShortestDoubleText(double value, char* out) {
  // A whole number below 2^53 that does not end in 0 is shortest in its
  // plain digits (the exponent form needs more), and those come cheaper.
  constexpr double kExact = 9007199254740992.0;
  if (value > -kExact && value < kExact && value != 0) {
    const int64_t whole = static_cast<int64_t>(value);
    if (static_cast<double>(whole) == value && whole % 10 != 0) return FormatInt64(out, whole, 0);
  }
  const auto [end, error] = std::to_chars(out, out + kDoubleTextWidth, value);
  if (error != std::errc()) {
    out[0] = '\0';
    return 0;
  }
  *end = '\0';
  return static_cast<uint32_t>(end - out);
}
