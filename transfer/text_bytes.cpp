// UTF-8 encoding and decoding against a code page's table.
#include "transfer/text_bytes.h"

#include <algorithm>

#include "platform/platform.h"

uint32_t PutUtf8(uint32_t c, uint8_t* out) {
  if (c < 0x80) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

void BuildPageBytes(const uint32_t chars[256], PageBytes& out) {
  uint8_t order[256];
  uint32_t n = 0;
  for (uint32_t b = 0; b < 256; ++b)
    if (chars[b] != kPlatNoChar) order[n++] = static_cast<uint8_t>(b);
  std::stable_sort(order, order + n, [&](uint8_t x, uint8_t y) { return chars[x] < chars[y]; });
  out.count = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t c = chars[order[i]];
    if (out.count > 0 && out.chars[out.count - 1] == c) continue;
    out.chars[out.count] = c;
    out.bytes[out.count++] = order[i];
  }
}

bool Utf8ToPage(const PageBytes& page, char* text, uint32_t* length) {
  const auto* in = reinterpret_cast<const uint8_t*>(text);
  const uint32_t n = *length;
  uint32_t o = 0;
  for (uint32_t i = 0; i < n;) {
    uint32_t c = in[i];
    const uint32_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || extra > n - 1 - i) return false;
    if (extra > 0) {
      c &= 0x3Fu >> extra;
      for (uint32_t k = 1; k <= extra; ++k) {
        if ((in[i + k] & 0xC0) != 0x80) return false;
        c = (c << 6) | (in[i + k] & 0x3F);
      }
    }
    i += extra + 1;
    const uint32_t* at = std::lower_bound(page.chars, page.chars + page.count, c);
    if (at == page.chars + page.count || *at != c) return false;
    text[o++] = static_cast<char>(page.bytes[at - page.chars]);
  }
  *length = o;
  text[o] = 0;
  return true;
}
