// Text in a code page to UTF-8 and back, for text that leaves the console:
// the external editor's file (in the code page of the table the host opened),
// the clipboard and the command line (in the OEM page). Page 0 is the OEM
// page in use; kPlatUtf8CodePage keeps UTF-8 as it is. Unlike the screen,
// control bytes (tab, CR, LF) stay themselves, and NUL bytes are text like any
// other. Going back, every character the page lacks (and every malformed
// UTF-8 byte) becomes '?' and is counted, so the caller can tell the user
// instead of losing it in silence.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the UTF-8 form of text[0, count) to out (at most capacity bytes) and
// answers its full length, which may exceed capacity (nothing is cut mid
// character). 3 * count bytes always suffice.
size_t PageToUtf8Text(int codePage, const uint8_t* text, size_t count, char* out, size_t capacity);

struct Utf8ToPageResult {
  size_t length;         // bytes written
  size_t unconvertible;  // characters written as '?'
  size_t firstBad;       // byte offset in the UTF-8 text of the first of them
};

// Writes the page's form of utf8[0, count) to out; count bytes always suffice.
Utf8ToPageResult Utf8ToPageText(int codePage, const char* utf8, size_t count, uint8_t* out, size_t capacity);
