// Characters between UTF-8 and the bytes of an 8-bit code page, as the CSV
// export writes them and the CSV import reads them.
#pragma once

#include <cstdint>

// The UTF-8 bytes of character c into out (4 bytes); answers how many.
uint32_t PutUtf8(uint32_t c, uint8_t* out);

// A code page's characters back to its bytes (the first byte of a
// character two bytes stand for).
struct PageBytes {
  uint32_t chars[256];  // in ascending order
  uint8_t bytes[256];
  uint32_t count;
};
// chars: the character of each byte (kPlatNoChar for none).
void BuildPageBytes(const uint32_t chars[256], PageBytes& out);
// UTF-8 text (length bytes, and room for a terminator) to the page's bytes
// in place, terminated; answers false when the text is no UTF-8 or holds a
// character the page has no byte for (the text is then left partly
// converted). *length gets the new length.
bool Utf8ToPage(const PageBytes& page, char* text, uint32_t* length);
