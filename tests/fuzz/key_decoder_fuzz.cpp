// Decodes fuzzed bytes as terminal input the way the terminal's reader does:
// each answer consumes bytes of what is there; a sequence that waits for more
// is decoded again once the Esc delay has passed, and then never waits. The
// first byte chooses the Backspace form and how many of the extra sequences
// (a terminfo entry's) are known, whose bytes follow, each ended by a NUL.
#include <cstdint>
#include <cstring>

#include "hosts/terminal/key_decoder.h"

namespace {

int Latin1(void*, uint32_t codePoint) {
  return codePoint >= 0xA0 && codePoint <= 0xFF ? static_cast<int>(codePoint) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KeyDecoder decoder;
  InitKeyDecoder(&decoder);
  decoder.backspaceIsDel = (data[0] & 0x80) == 0;
  if (data[0] & 0x40) decoder.unicodeToOem = Latin1;
  size_t at = 1;
  for (int n = data[0] & 0x0F; n > 0 && at < size; --n) {
    const void* nul = std::memchr(data + at, 0, size - at);
    if (nul == nullptr) break;
    const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
    AddKeySequence(&decoder, reinterpret_cast<const char*>(data + at), 0x100 + n);
    at = end + 1;
  }
  while (at < size) {
    DecodedInput d = DecodeInput(&decoder, data + at, size - at, false);
    if (d.status == kDecodeNeedMore) d = DecodeInput(&decoder, data + at, size - at, true);
    if (d.status == kDecodeNeedMore || d.length == 0 || d.length > size - at) __builtin_trap();
    if (d.status == kDecodeKey && d.key == 0) __builtin_trap();
    at += d.length;
  }
  return 0;
}
