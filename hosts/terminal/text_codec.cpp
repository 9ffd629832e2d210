// OEM text to UTF-8 and back (see text_codec.h).
#include "hosts/terminal/text_codec.h"

#include <cstring>

#include "hosts/core/front_end.h"
#include "hosts/core/utf8.h"

size_t OemToUtf8Text(const uint8_t* oem, size_t count, char* out, size_t capacity) {
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = oem[i] < 0x80 ? oem[i] : HostOemToUnicode(oem[i]);
    if (c == 0 && oem[i] != 0) c = '?';
    char bytes[4];
    const size_t n = WriteUtf8(c, bytes);
    if (length + n <= capacity) std::memcpy(out + length, bytes, n);
    length += n;
  }
  return length;
}

Utf8ToOemResult Utf8ToOemText(const char* utf8, size_t count, uint8_t* out, size_t capacity) {
  Utf8ToOemResult result{};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
  for (size_t at = 0; at < count && result.length < capacity;) {
    const Utf8Char c = ReadUtf8(bytes + at, count - at);
    unsigned char oem = '?';
    bool converted = false;
    if (c.status == kUtf8Complete && c.codePoint < 0x80) {
      oem = static_cast<unsigned char>(c.codePoint);
      converted = true;
    } else if (c.status == kUtf8Complete) {
      converted = HostUnicodeToOem(c.codePoint, &oem);
    }
    if (!converted) {
      oem = '?';
      if (result.unconvertible++ == 0) result.firstBad = at;
    }
    out[result.length++] = oem;
    at += c.length;
  }
  return result;
}
