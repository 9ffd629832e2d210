// Text in a code page to UTF-8 and back (see page_text.h). A single-byte
// page other than the OEM one is read through its charset table, kept for
// the next call.
#include "hosts/core/page_text.h"

#include <cstring>

#include "hosts/core/front_end.h"
#include "hosts/core/host_codepages.h"
#include "hosts/core/utf8.h"
#include "platform/platform.h"

namespace {

// The Unicode character of a byte above ASCII in the page, kNoChar for none.
struct PageChars {
  int page = -1;
  uint32_t table[256];
};

const uint32_t* TableOf(int codePage) {
  static PageChars chars;
  if (chars.page != codePage) {
    char name[24];
    PlatCharsetName(codePage, name, sizeof name);
    if (!PlatCharsetToUnicode(name, chars.table))
      for (uint32_t& c : chars.table) c = kNoChar;
    chars.page = codePage;
  }
  return chars.table;
}

bool IsOem(int codePage) { return codePage == 0 || codePage == CodePagesOem(); }

uint32_t CharacterOf(int codePage, uint8_t byte) {
  if (byte < 0x80) return byte;
  if (IsOem(codePage)) return HostOemToUnicode(byte);
  const uint32_t c = TableOf(codePage)[byte];
  return c == kNoChar ? '?' : c;
}

bool ByteOf(int codePage, uint32_t c, uint8_t* byte) {
  if (c < 0x80) {
    *byte = static_cast<uint8_t>(c);
    return true;
  }
  if (IsOem(codePage)) return HostUnicodeToOem(c, byte);
  const uint32_t* table = TableOf(codePage);
  for (int b = 0x80; b < 256; ++b)
    if (table[b] == c) {
      *byte = static_cast<uint8_t>(b);
      return true;
    }
  return false;
}

}  // namespace

size_t PageToUtf8Text(int codePage, const uint8_t* text, size_t count, char* out, size_t capacity) {
  size_t length = 0;
  for (size_t i = 0; i < count;) {
    char bytes[4];
    size_t n;
    if (codePage == kPlatUtf8CodePage) {
      const int valid = PlatUtf8Length(reinterpret_cast<const char*>(text) + i, count - i);
      n = valid > 0 ? static_cast<size_t>(valid) : 1;
      if (valid > 0) std::memcpy(bytes, text + i, n);
      else bytes[0] = '?';
      i += n;
    } else {
      uint32_t c = CharacterOf(codePage, text[i]);
      if (c == 0 && text[i] != 0) c = '?';
      n = WriteUtf8(c, bytes);
      ++i;
    }
    if (length + n <= capacity) std::memcpy(out + length, bytes, n);
    length += n;
  }
  return length;
}

Utf8ToPageResult Utf8ToPageText(int codePage, const char* utf8, size_t count, uint8_t* out, size_t capacity) {
  Utf8ToPageResult result{};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
  for (size_t at = 0; at < count && result.length < capacity;) {
    const Utf8Char c = ReadUtf8(bytes + at, count - at);
    if (codePage == kPlatUtf8CodePage) {
      const int valid = c.status == kUtf8Complete ? PlatUtf8Length(utf8 + at, count - at) : 0;
      if (valid > 0) {
        if (result.length + static_cast<size_t>(valid) > capacity) break;
        std::memcpy(out + result.length, bytes + at, static_cast<size_t>(valid));
        result.length += static_cast<size_t>(valid);
      } else {
        if (result.unconvertible++ == 0) result.firstBad = at;
        out[result.length++] = '?';
      }
      at += c.length;
      continue;
    }
    uint8_t byte = '?';
    if (c.status != kUtf8Complete || !ByteOf(codePage, c.codePoint, &byte)) {
      byte = '?';
      if (result.unconvertible++ == 0) result.firstBad = at;
    }
    out[result.length++] = byte;
    at += c.length;
  }
  return result;
}
