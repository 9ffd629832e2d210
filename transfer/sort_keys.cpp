// Building the memcmp-ordered key slots of a sorted export.
#include "transfer/sort_keys.h"

#include <cstring>

#include "engine/dbf_table.h"

namespace {

// Signed integers: the sign bit flipped, big-endian.
void PutOrderedInt(int64_t value, uint8_t* out) {
  uint64_t bits = static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
  for (int i = 7; i >= 0; --i, bits >>= 8) out[i] = static_cast<uint8_t>(bits);
}

void PutBigEndian(uint64_t bits, int width, uint8_t* out) {
  for (int i = width - 1; i >= 0; --i, bits >>= 8) out[i] = static_cast<uint8_t>(bits);
}

uint64_t LoadLe(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Doubles: every NaN as one value above +infinity, -0 as +0; then negative
// numbers have all bits inverted and the others the sign bit set, so that
// the unsigned order of the bits is the order of the numbers.
void PutOrderedDouble(const uint8_t* stored, uint8_t* out) {
  uint64_t bits = LoadLe(stored, 8);
  double value;
  std::memcpy(&value, &bits, 8);
  if (value != value) bits = 0x7FF8000000000000ull;
  else if (value == 0.0) bits = 0;
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  PutBigEndian(bits, 8, out);
}

uint32_t Capped(uint32_t n) { return n < kKeyBytesMax ? n : kKeyBytesMax; }

// Numbers and binary date-times take an ordered 8-byte slot.
bool IsEightByteNumber(const FieldDesc& f) { return IsNumberForm(f.form) || f.form == kFormJulianTime; }

// The bytes of a text key through the ranks of an alphabet.
void Rank(const uint8_t* ranks, uint8_t* bytes, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) bytes[i] = ranks[bytes[i]];
}

}  // namespace

int64_t KeyNumber(const uint8_t* text, uint32_t length, uint8_t decimals) {
  uint32_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The magnitude saturates at 2^63 (the negative limit); positive values
  // stop one below.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t value = 0;
  bool fraction = false;
  uint32_t fractionDigits = 0;
  // Fewer than 19 digits in all (those of the text and the decimals it
  // lacks) stay below 10^18: no step needs the limit's test.
  const bool small = length + decimals <= 18;
  auto scale = [&](uint64_t digit) {
    value = small || value <= (kLimit - digit) / 10 ? value * 10 + digit : kLimit;
  };
  for (; i < length; ++i) {
    const uint8_t c = text[i];
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction && fractionDigits++ >= decimals) break;
    scale(c - '0');
  }
  if (fractionDigits > decimals) fractionDigits = decimals;
  for (uint32_t d = fractionDigits; d < decimals; ++d) scale(0);
  if (negative) return value >= kLimit ? INT64_MIN : -static_cast<int64_t>(value);
  return value >= kLimit ? INT64_MAX : static_cast<int64_t>(value);
}

uint32_t KeySlotWidth(const FieldDesc& f) {
  if (IsEightByteNumber(f)) return 8;
  if (f.form == kFormCountedText) return Capped(f.length < 2 ? 0 : f.length - 2u) + 2;
  return Capped(f.length);
}

void PutKeySlot(const DbfTable& table, const FieldDesc& f, bool descending, const uint8_t* ranks, uint8_t* out) {
  const uint8_t* p = table.recordBuffer + f.offset;
  const uint32_t width = KeySlotWidth(f);
  switch (f.form) {
    case kFormDouble: case kFormDoubleTime: PutOrderedDouble(p, out); break;
    case kFormInt32: PutOrderedInt(static_cast<int32_t>(LoadLe(p, 4)), out); break;
    case kFormInt64: case kFormCurrency: PutOrderedInt(static_cast<int64_t>(LoadLe(p, 8)), out); break;
    case kFormNumberText: PutOrderedInt(KeyNumber(p, f.length, f.decimals), out); break;
    case kFormJulianTime:
      PutBigEndian(LoadLe(p, 4), 4, out);
      PutBigEndian(LoadLe(p + 4, 4), 4, out + 4);
      break;
    case kFormCountedText: {
      const uint32_t chars = width - 2;
      uint32_t used = f.length < 2 ? 0 : (uint32_t{p[0]} << 8) | p[1];
      if (used > f.length - 2u) used = f.length - 2u;
      const uint32_t copied = used < chars ? used : chars;
      std::memcpy(out, p + 2, copied);
      std::memset(out + copied, ' ', chars - copied);
      if (ranks) Rank(ranks, out, chars);
      out[chars] = f.length < 2 ? 0 : p[0];
      out[chars + 1] = f.length < 2 ? 0 : p[1];
      break;
    }
    case kFormPaddedText:
    case kFormVarText:
      std::memcpy(out, p, width);
      if (ranks) Rank(ranks, out, width);
      break;
    default:
      // Text shown as stored: its bytes.
      std::memcpy(out, p, width);
      break;
  }
  if (descending)
    for (uint32_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(~out[i]);
}
