// OEM text to UTF-8 and back through the host's OEM code page, for text that
// leaves the console: the external editor's file, the clipboard, the command
// line. Unlike the screen, control bytes (tab, CR, LF) stay themselves, and
// NUL bytes are text like any other. Going back, every character the code
// page lacks (and every malformed UTF-8 byte) becomes '?' and is counted, so
// the caller can tell the user instead of losing it in silence.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the UTF-8 form of oem[0, count) to out (at most capacity bytes) and
// answers its full length, which may exceed capacity (nothing is cut mid
// character). 3 * count bytes always suffice.
size_t OemToUtf8Text(const uint8_t* oem, size_t count, char* out, size_t capacity);

struct Utf8ToOemResult {
  size_t length;         // OEM bytes written
  size_t unconvertible;  // characters written as '?'
  size_t firstBad;       // byte offset in the UTF-8 text of the first of them
};

// Writes the OEM form of utf8[0, count) to out; count bytes always suffice.
Utf8ToOemResult Utf8ToOemText(const char* utf8, size_t count, uint8_t* out, size_t capacity);
