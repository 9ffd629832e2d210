// The OSC 52 clipboard sequence (see clipboard.h).
#include "hosts/terminal/clipboard.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPrefix[] = "\x1b]52;c;";
constexpr char kEnd[] = "\x07";

}  // namespace

size_t BuildOsc52(const char* utf8, size_t count, char* out, size_t capacity) {
  // A partial group of three still takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  const size_t encoded = (count + 2) / 3 * 4;
  const size_t total = sizeof kPrefix - 1 + encoded + sizeof kEnd - 1;
  // Nothing is written here, so a result above capacity tells the caller the size needed.
  if (total > capacity) return total;
  char* p = out;
  std::memcpy(p, kPrefix, sizeof kPrefix - 1);
  p += sizeof kPrefix - 1;
  // Read as unsigned, since a negative char from UTF-8 would spread its sign bits over the whole
  // group.
  const uint8_t* in = reinterpret_cast<const uint8_t*>(utf8);
  for (size_t i = 0; i < count; i += 3) {
    const size_t left = count - i;
    // Absent bytes count as zero: a lone "A" (0x41) gives "QQ==".
    const uint32_t group = (in[i] << 16) | (left > 1 ? in[i + 1] << 8 : 0) | (left > 2 ? in[i + 2] : 0);
    *p++ = kAlphabet[(group >> 18) & 63];
    *p++ = kAlphabet[(group >> 12) & 63];
    *p++ = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    *p++ = left > 2 ? kAlphabet[group & 63] : '=';
  }
  std::memcpy(p, kEnd, sizeof kEnd - 1);
  // No terminating zero is written; the length alone marks the end.
  return total;
}
