// UTF-8 characters one at a time: reading one from the start of a byte run
// (complete, cut short, or malformed) and writing one. Malformed input is
// never guessed at: it is reported with the number of bytes to skip.
#pragma once

#include <cstddef>
#include <cstdint>

enum Utf8Status : int {
  kUtf8Complete,   // codePoint holds the character of `length` bytes
  kUtf8Truncated,  // the run ends inside a character (`length` bytes so far)
  kUtf8Malformed,  // skip `length` bytes
};

struct Utf8Char {
  int status;
  size_t length;
  uint32_t codePoint;
};

// The character at bytes[0, count); count must be at least 1.
Utf8Char ReadUtf8(const uint8_t* bytes, size_t count);
// Writes codePoint (below 0x110000) to out[0, 4) and answers its length.
size_t WriteUtf8(uint32_t codePoint, char* out);
