// The byte layouts of memo files shared by the memo reader and writer: the
// block size in the file header, the next-free-block counter at offset 0, the
// 8-byte block header of dBase IV and FoxPro memos and the dBase III end byte.
#pragma once

#include <cstdint>

inline constexpr uint8_t kDbase3End = 0x1A;
inline constexpr uint32_t kBlockHeaderSize = 8;
inline constexpr uint16_t kDbase3BlockSize = 512;
// The memo file header: the first 512 bytes, whatever the block size. No memo
// starts inside it (with blocks below 512 bytes, block 1 still lies there).
inline constexpr uint32_t kMemoHeaderSize = 512;

// The block size a memo file header gives for the kind.
uint16_t MemoBlockSizeFromHeader(uint16_t kind, const uint8_t* header);
// The header block of an empty memo file: the next-free counter at the first
// block after the header, the block size where the kind keeps it (and the
// version byte 3 of a dBase III file at offset 16), zeros elsewhere.
void EncodeMemoHeader(uint16_t kind, uint16_t blockSize, uint8_t header[kMemoHeaderSize]);
// False for block sizes that cannot hold a memo (0, or below the 8-byte
// block header for kinds 1 and 2).
bool MemoBlockSizeUsable(uint16_t kind, uint16_t blockSize);
// The next-free-block counter: little-endian in .DBT (kinds 0, 1), big-endian
// in .FPT (kind 2).
uint32_t DecodeNextFree(uint16_t kind, const uint8_t bytes[4]);
void EncodeNextFree(uint16_t kind, uint32_t block, uint8_t bytes[4]);
// Reads the text length of a kind 1 or 2 block header; false when a kind 1
// header lacks FF FF 08 00 or gives a length below its own 8 bytes.
bool DecodeBlockHeader(uint16_t kind, const uint8_t bytes[kBlockHeaderSize], uint32_t* length);
void EncodeBlockHeader(uint16_t kind, uint32_t length, uint8_t bytes[kBlockHeaderSize]);
