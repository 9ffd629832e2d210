// Recoding text between code pages, and reading a memo's text whole.
#include "engine/text_recode.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/memo_file.h"

namespace {

// Converts text by taking each character to Unicode and writing it again in the target page.
// PrepareRecode fills the lookup tables of a TextRecode once; RecodeText then runs TakeChar and
// PutChar in turn and only reads that struct, so one preparation serves many texts. ReadMemoText
// stands apart: it loads a memo's bytes unchanged.
constexpr uint32_t kNoChar = kPlatNoChar;
// A memo larger than this is not read into memory for a recode.
constexpr uint64_t kLongestMemo = 64u << 20;

bool TableOf(int page, uint32_t table[256]) {
  // UTF-8 needs no table, so the array stays unfilled; TakeChar and PutChar test the page before
  // they index it.
  if (page == kPlatUtf8CodePage) return true;
  char name[24];
  PlatCharsetName(page, name, sizeof name);
  return PlatCharsetToUnicode(name, table);
}

// The next character of text[*at, n) in the source page; kNoChar for one
// that has none. *at moves past it.
uint32_t TakeChar(const TextRecode& r, const char* text, size_t n, size_t* at) {
  const auto byte = static_cast<uint8_t>(text[*at]);
  if (r.from != kPlatUtf8CodePage) {
    ++*at;
    return r.fromTable[byte];
  }
  const int length = PlatUtf8Length(text + *at, n - *at);
  if (length == 0) {
    ++*at;
    return kNoChar;
  }
  // The mask keeps the lead byte's payload: for a length of 3, 0xFF >> 4 is 0x0F, so 0xE2 gives 2.
  // Each further byte adds six bits.
  uint32_t c = length == 1 ? byte : static_cast<uint32_t>(byte & (0xFF >> (length + 1)));
  for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(text[*at + k]) & 0x3F);
  *at += static_cast<size_t>(length);
  return c;
}

// Writes c in the target page; answers its bytes, 0 when the page lacks it.
size_t PutChar(const TextRecode& r, uint32_t c, char* out) {
  if (r.to != kPlatUtf8CodePage) {
    if (c < 0x80 && r.toTable[c] == c) {
      out[0] = static_cast<char>(c);
      return 1;
    }
    for (int b = 0; b < 256; ++b)
      if (r.toTable[b] == c) {
        out[0] = static_cast<char>(b);
        return 1;
      }
    return 0;
  }
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  static constexpr uint8_t kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // Fills from the last byte back until c holds just the lead's bits: U+20AC becomes 0xE2 0x82
  // 0xAC.
  for (size_t i = length - 1; i > 0; --i, c >>= 6) out[i] = static_cast<char>(0x80 | (c & 0x3F));
  out[0] = static_cast<char>(kLead[length] | c);
  return length;
}

}  // namespace

bool PrepareRecode(TextRecode* r, int from, int to) {
  r->active = false;
  r->from = from;
  r->to = to;
  if (from == 0 || to == 0 || from == to) return false;
  if (!TableOf(from, r->fromTable) || !TableOf(to, r->toTable)) return false;
  r->active = true;
  return true;
}

long RecodeText(const TextRecode& r, const char* text, size_t n, char* out, size_t capacity, uint32_t* lacking) {
  size_t used = 0;
  uint32_t missed = 0;
  for (size_t at = 0; at < n;) {
    const uint32_t c = TakeChar(r, text, n, &at);
    char bytes[4];
    const size_t length = c == kNoChar ? 0 : PutChar(r, c, bytes);
    // The loop goes on after a miss so that the count covers the whole text, though the answer is
    // then -1.
    if (length == 0) {
      ++missed;
      continue;
    }
    if (used + length > capacity) return -1;
    std::memcpy(out + used, bytes, length);
    used += length;
  }
  if (lacking) *lacking = missed;
  // Text that fills out exactly succeeds without a terminator, so go by the returned length.
  if (used < capacity) out[used] = '\0';
  return missed == 0 ? static_cast<long>(used) : -1;
}

int ReadMemoText(const DbfTable& table, uint32_t block, uint8_t** text, uint32_t* length, uint32_t* blockType) {
  *text = nullptr;
  *length = 0;
  auto* buffer = static_cast<uint8_t*>(EngineAlloc(table.memoBlockSize ? table.memoBlockSize : 1));
  if (buffer == nullptr) return kMemoNoMemory;
  MemoSpan span;
  const int found = MemoTextSpan(table, block, buffer, &span);
  EngineFree(buffer);
  // The limit is tested before the casts below, which could otherwise cut the length short.
  if (found != kMemoDone || span.length > kLongestMemo) return kMemoBad;
  *blockType = table.memoKind == kMemoFoxPro ? span.blockType : 1;
  *text = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(span.length) + 1));
  if (*text == nullptr) return kMemoNoMemory;
  // An empty memo skips the read but still hands back a one-byte buffer to free.
  if (span.length > 0 && !ReadAllAt(table.memoFile, span.offset, *text, static_cast<uint32_t>(span.length))) {
    EngineFree(*text);
    *text = nullptr;
    return kMemoBad;
  }
  (*text)[span.length] = 0;
  *length = static_cast<uint32_t>(span.length);
  return kMemoDone;
}
