// Memo file byte layouts, written and read byte by byte.
#include "engine/memo_layout.h"

#include "engine/memo_file.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

constexpr uint8_t kDbase4Signature[4] = {0xFF, 0xFF, 0x08, 0x00};

}  // namespace

uint16_t MemoBlockSizeFromHeader(uint16_t kind, const uint8_t* header) {
  switch (kind) {
    case kMemoDbase3: return kDbase3BlockSize;
    case kMemoDbase4: return static_cast<uint16_t>(header[20] | header[21] << 8);
    default: return static_cast<uint16_t>(header[6] << 8 | header[7]);
  }
}

bool MemoBlockSizeUsable(uint16_t kind, uint16_t blockSize) {
  return kind == kMemoDbase3 ? blockSize != 0 : blockSize >= kBlockHeaderSize;
}

uint32_t DecodeNextFree(uint16_t kind, const uint8_t bytes[4]) {
  return kind == kMemoFoxPro ? Be32(bytes) : Le32(bytes);
}

void EncodeNextFree(uint16_t kind, uint32_t block, uint8_t bytes[4]) {
  if (kind == kMemoFoxPro) PutBe32(bytes, block);
  else PutLe32(bytes, block);
}

bool DecodeBlockHeader(uint16_t kind, const uint8_t bytes[kBlockHeaderSize], uint32_t* length) {
  if (kind == kMemoFoxPro) {
    *length = Be32(bytes + 4);  // the block type is not looked at
    return true;
  }
  for (int i = 0; i < 4; ++i)
    if (bytes[i] != kDbase4Signature[i]) return false;
  uint32_t stored = Le32(bytes + 4);
  if (stored < kBlockHeaderSize) return false;
  *length = stored - kBlockHeaderSize;
  return true;
}

void EncodeBlockHeader(uint16_t kind, uint32_t length, uint8_t bytes[kBlockHeaderSize]) {
  if (kind == kMemoFoxPro) {
    PutBe32(bytes, 1);  // type 1: text
    PutBe32(bytes + 4, length);
  } else {
    for (int i = 0; i < 4; ++i) bytes[i] = kDbase4Signature[i];
    PutLe32(bytes + 4, length + kBlockHeaderSize);
  }
}
