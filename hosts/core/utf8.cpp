// One UTF-8 character read or written (see utf8.h).
#include "hosts/core/utf8.h"

// Turns bytes into one code point and back, six bits for each continuation byte. ReadUtf8 takes
// the length from the lead byte, gathers the rest and then checks the value's range; WriteUtf8
// picks the shortest form.
Utf8Char ReadUtf8(const uint8_t* bytes, size_t count) {
  const uint8_t lead = bytes[0];
  size_t length;
  uint32_t value;
  uint32_t lowest;
  if (lead < 0x80) return {kUtf8Complete, 1, lead};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return {kUtf8Malformed, 1, 0};
  }
  for (size_t i = 1; i < length; ++i) {
    // The count is checked before the byte is read: E2 82 alone is truncated with length 2.
    if (i >= count) return {kUtf8Truncated, count, 0};
    if ((bytes[i] & 0xC0) != 0x80) return {kUtf8Malformed, i, 0};
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, so it is malformed.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {kUtf8Malformed, length, 0};  // overlong forms and surrogates
  }
  return {kUtf8Complete, length, value};
}

size_t WriteUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then 6, then 6.
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}
