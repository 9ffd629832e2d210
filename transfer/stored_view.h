// The values the text, HTML and CSV writers take straight from the record's
// bytes: a C field of either layout and an N field's digits, most fields of
// most tables, so these are inline; each gives what the general path of
// export_values.h gives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/field_values.h"
#include "transfer/export_walk.h"

namespace stored_view {

inline constexpr uint64_t kEveryByte = 0x0101010101010101u;

inline uint64_t Word(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first i from `from` on where p[i] is NUL (n when none), eight bytes at
// a time: a zero byte sets the top bit of its byte in (v - 1s) & ~v, and the
// lowest such bit is exact (the targets are little-endian). The fewer than
// eight bytes left are the top of the last eight (when there are eight),
// each zero byte marked exactly by a sum that carries into no other byte,
// those below i masked off.
inline uint32_t NulFrom(const uint8_t* p, uint32_t i, uint32_t n) {
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = Word(p + i);
    const uint64_t zero = (v - kEveryByte) & ~v & (kEveryByte << 7);
    if (zero != 0) return i + static_cast<uint32_t>(__builtin_ctzll(zero) >> 3);
  }
  if (i < n && n >= 8) {
    constexpr uint64_t kLow7 = kEveryByte * 0x7F;
    const uint32_t base = n - 8;
    const uint64_t v = Word(p + base);
    const uint64_t zero = ~(((v & kLow7) + kLow7) | v) & (kEveryByte << 7) & (~uint64_t{0} << ((i - base) * 8));
    return zero != 0 ? base + static_cast<uint32_t>(__builtin_ctzll(zero) >> 3) : n;
  }
  while (i < n && p[i] != 0) ++i;
  return i;
}

// The first i where p[i] is no blank (n when none), eight bytes at a time,
// the last fewer than eight as the top of the last eight.
inline uint32_t BlanksEnd(const uint8_t* p, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t other = Word(p + i) ^ (kEveryByte * ' ');
    if (other != 0) return i + static_cast<uint32_t>(__builtin_ctzll(other) >> 3);
  }
  if (i < n && n >= 8) {
    const uint32_t base = n - 8;
    const uint64_t other = (Word(p + base) ^ (kEveryByte * ' ')) & (~uint64_t{0} << ((i - base) * 8));
    return other != 0 ? base + static_cast<uint32_t>(__builtin_ctzll(other) >> 3) : n;
  }
  while (i < n && p[i] == ' ') ++i;
  return i;
}

// The end of p[0, n) without the blanks and NULs that pad it, eight bytes
// at a time: a byte is a blank or a NUL exactly when setting its 0x20 bit
// makes it a blank, so the word's other bytes stay nonzero after that and
// the highest of them is the last one kept.
inline uint32_t PaddingStart(const uint8_t* p, uint32_t n) {
  for (; n >= 8; n -= 8) {
    const uint64_t kept = (Word(p + n - 8) | (kEveryByte * ' ')) ^ (kEveryByte * ' ');
    if (kept != 0) return n - 8 + static_cast<uint32_t>((63 - __builtin_clzll(kept)) >> 3) + 1;
  }
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
  return n;
}

}  // namespace stored_view

inline bool IsStoredView(const RunColumn& c) { return c.reading >= kReadCounted && c.reading <= kReadDigits; }

// The stored bytes a column of one of those readings (IsStoredView), not
// null, shows when they hold no NUL: a C value without the blanks and NULs
// that pad it (a counted one as its count says, a text line dropping the
// blanks at its end), an N value without the blanks around it. When they
// hold none, this is StoredView's answer.
inline std::string_view StoredSpan(const ExportRun& run, const RunColumn& c) {
  using namespace stored_view;
  const FieldDesc* f = c.field;
  const uint8_t* bytes = run.table.recordBuffer + f->offset;
  const auto* chars = reinterpret_cast<const char*>(bytes);
  constexpr uint32_t kLimit = kFieldTextSize - 1;
  const uint32_t w = f->length < kLimit ? f->length : kLimit;
  switch (c.reading) {
    case kReadCounted: {
      uint32_t n = (uint32_t{bytes[0]} << 8) | bytes[1];
      if (n > f->length - 2u) n = f->length - 2u;
      if (n > kLimit) n = kLimit;
      if (run.job.format != kExportCsv)
        while (n > 0 && bytes[1 + n] == ' ') --n;
      return {chars + 2, n};
    }
    case kReadPadded: return {chars, PaddingStart(bytes, w)};
    default: {
      const uint32_t from = BlanksEnd(bytes, w);
      uint32_t end = w;
      while (end > from && bytes[end - 1] == ' ') --end;
      return {chars + from, end - from};
    }
  }
}

// The value of such a column: the stored bytes themselves, a counted C
// value and an N value up to their first NUL, a padded C value with each
// NUL shown as a blank (copied into run.text only then).
inline std::string_view StoredView(ExportRun& run, const RunColumn& c) {
  using namespace stored_view;
  const std::string_view span = StoredSpan(run, c);
  const auto* bytes = reinterpret_cast<const uint8_t*>(span.data());
  const uint32_t size = static_cast<uint32_t>(span.size());
  uint32_t end = NulFrom(bytes, 0, size);
  if (end == size) return span;
  if (c.reading == kReadPadded) {
    for (uint32_t i = 0; i < size; ++i) run.text[i] = bytes[i] != 0 ? span[i] : ' ';
    return {run.text, size};
  }
  // Blanks before the NUL end a digits value, and a counted one's in a
  // text line.
  if (c.reading != kReadCounted || run.job.format != kExportCsv)
    while (end > 0 && bytes[end - 1] == ' ') --end;
  return {span.data(), end};
}
