// Byte-to-Unicode tables of 8-bit charsets through iconv (POSIX hosts).
// An unknown charset answers false; a byte without a character, kNoChar.
#include <iconv.h>

#include <cstring>

#include "hosts/core/code_pages.h"

bool CharsetToUnicode(const char* charset, uint32_t table[256]) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8];
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<size_t>(-1) || outLeft != 4) {
      table[b] = kNoChar;
      continue;
    }
    table[b] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
  }
  iconv_close(cd);
  return true;
}
