// Byte-to-Unicode tables of 8-bit charsets through MultiByteToWideChar
// (Windows hosts); charset names are mapped to code page numbers here.
// An unknown charset answers false; a byte without a character, kNoChar.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "hosts/core/code_pages.h"

namespace {

int CodePageOf(const char* name) {
  if (strncasecmp(name, "CP", 2) == 0) return std::atoi(name + 2);
  if (strncasecmp(name, "WINDOWS-", 8) == 0) return std::atoi(name + 8);
  if (strncasecmp(name, "ISO-8859-", 9) == 0) return 28590 + std::atoi(name + 9);
  if (strcasecmp(name, "KOI8-R") == 0) return 20866;
  if (strcasecmp(name, "KOI8-U") == 0) return 21866;
  return 0;
}

}  // namespace

bool CharsetToUnicode(const char* charset, uint32_t table[256]) {
  const int cp = CodePageOf(charset);
  if (cp <= 0 || !IsValidCodePage(cp)) return false;
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2];
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    table[b] = n == 1 ? static_cast<uint32_t>(out[0]) : kNoChar;
  }
  return true;
}
