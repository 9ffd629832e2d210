// Memo file byte layouts, written and read byte by byte.
#include "engine/memo_layout.h"

#include "engine/byte_order.h"
#include "engine/memo_file.h"

namespace {

// Translates between memo header bytes and values, holding no state and doing no file access. The
// memo kind picks byte order and offsets, and the block encoder and decoder mirror each other:
// callers pass and get the bare text length, whatever the stored field counts.
constexpr uint8_t kDbase4Signature[4] = {0xFF, 0xFF, 0x08, 0x00};

}  // namespace

uint16_t MemoBlockSizeFromHeader(uint16_t kind, const uint8_t* header) {
  switch (kind) {
    case kMemoDbase3: return kDbase3BlockSize;
    case kMemoDbase4: return GetLe16(header + 20);
    default: return GetBe16(header + 6);
  }
}

void EncodeMemoHeader(uint16_t kind, uint16_t blockSize, uint8_t header[kMemoHeaderSize]) {
  for (uint32_t i = 0; i < kMemoHeaderSize; ++i) header[i] = 0;
  // Kind 0 has no block size field, and its reader assumes 512, so the caller's value is dropped
  // before the division below.
  if (kind == kMemoDbase3) blockSize = kDbase3BlockSize;
  // Rounds up so that the first free block starts at or past byte 512: size 64 gives block 8, size
  // 1024 gives block 1. A size of 0 would divide by zero; CreateMemoFile refuses it beforehand.
  EncodeNextFree(kind, (kMemoHeaderSize + blockSize - 1) / blockSize, header);
  switch (kind) {
    case kMemoDbase3: header[16] = 0x03; break;
    case kMemoDbase4: PutLe16(header + 20, blockSize); break;
    default: PutBe16(header + 6, blockSize); break;
  }
}

bool MemoBlockSizeUsable(uint16_t kind, uint16_t blockSize) {
  return kind == kMemoDbase3 ? blockSize != 0 : blockSize >= kBlockHeaderSize;
}

uint32_t DecodeNextFree(uint16_t kind, const uint8_t bytes[4]) {
  return kind == kMemoFoxPro ? GetBe32(bytes) : GetLe32(bytes);
}

void EncodeNextFree(uint16_t kind, uint32_t block, uint8_t bytes[4]) {
  if (kind == kMemoFoxPro) PutBe32(bytes, block);
  else PutLe32(bytes, block);
}

bool DecodeBlockHeader(uint16_t kind, const uint8_t bytes[kBlockHeaderSize], uint32_t* length) {
  if (kind == kMemoFoxPro) {
    *length = GetBe32(bytes + 4);  // the block type is not looked at
    return true;
  }
  for (int i = 0; i < 4; ++i)
    if (bytes[i] != kDbase4Signature[i]) return false;
  uint32_t stored = GetLe32(bytes + 4);
  // The stored length counts the 8 header bytes: 8 means an empty memo, and anything less would
  // wrap the subtraction to nearly 4 GiB.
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
    // Cannot wrap for StoreFrom, which refuses text plus header beyond 32 bits.
    PutLe32(bytes + 4, length + kBlockHeaderSize);
  }
}
