// Clipper's index layout. Pages are 1024 bytes and addressed by file
// offset. The header page: signature (u16 at 0: 3 or 6), version (2), root
// offset (u32 at 4), first unused page (8), item size (u16 at 12: key + 8),
// key length (14), decimals (16), the most items a page holds (18), half of
// that (20), the key expression (22, 256 bytes) and the unique flag (278).
// A tree page holds the item count (u16), then max + 1 item offsets (u16),
// then the items: left page (u32 offset, 0 on leaves), record number (u32)
// and key. Keys stand in every page (a B-tree, not only in the leaves); the
// item after the last one carries only the page right of the last key.
// Keys are texts: numbers as their STR text with leading zeros, negative
// ones with each digit d written as 0x2C - d; dates as DTOS.
#include <cstring>

#include "engine/byte_order.h"
#include "engine/index_formats.h"

namespace {

constexpr uint32_t kNtxPage = 1024;

uint32_t MaxItems(const IndexTag& tag) {
  return (kNtxPage - 2) / (2 + tag.keyLength + 8u) - 1;
}

uint32_t ItemSize(const IndexTag& tag) { return tag.keyLength + 8u; }

}  // namespace

int ReadNtxHeader(IndexFile& ix, const uint8_t* first, uint32_t size) {
  if (size < kNtxPage) return kIndexBadFile;
  ix.pageSize = kNtxPage;
  ix.allocUnit = 1;
  ix.shape = kTreeBalanced;
  const uint16_t signature = GetLe16(first);
  if (signature != 3 && signature != 6) return kIndexBadFile;
  IndexTag& tag = ix.tags[0];
  IndexBaseName(ix.path, tag.name, sizeof tag.name);
  tag.root = GetLe32(first + 4);
  tag.keyLength = GetLe16(first + 14);
  tag.decimals = static_cast<uint8_t>(GetLe16(first + 16));
  if (tag.keyLength == 0 || tag.keyLength > 250 || GetLe16(first + 12) != ItemSize(tag)) return kIndexBadFile;
  const uint32_t max = GetLe16(first + 18);
  if (max < 2 || 2 + (max + 1) * (2 + ItemSize(tag)) > kNtxPage) return kIndexBadFile;
  tag.leafMax = tag.innerMax = static_cast<uint16_t>(max);
  tag.nodeCapacity = static_cast<uint16_t>(max + 1);
  CopyHeaderText(tag.keyText, sizeof tag.keyText, first + 22, 256);
  tag.unique = first[278] != 0;
  // Inner items are entries with their records.
  tag.innerRecnos = 1;
  std::memcpy(tag.collation, "MACHINE", 8);
  ix.tagCount = 1;
  return kIndexOk;
}

bool DecodeNtxPage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node) {
  (void)ix;
  const uint32_t max = tag.innerMax;
  const uint32_t count = GetLe16(page);
  if (count > max || count > node->capacity) return false;
  const uint32_t itemsStart = 2 + (max + 1) * 2;
  const uint32_t size = ItemSize(tag);
  node->count = static_cast<uint16_t>(count);
  node->left = node->right = kNoPage;
  for (uint32_t i = 0; i <= count; ++i) {
    const uint32_t at = GetLe16(page + 2 + 2 * i);
    if (at < itemsStart || at + size > kNtxPage) return false;
    const uint32_t left = GetLe32(page + at);
    if (i == 0) node->leaf = left == 0;
    if ((left == 0) != (node->leaf != 0)) return false;
    if (i == count) {
      node->lastChild = left;
      break;
    }
    node->children[i] = left;
    node->recnos[i] = GetLe32(page + at + 4);
    std::memcpy(NodeKey(*node, tag, i), page + at + 8, tag.keyLength);
  }
  return true;
}

bool EncodeNtxPage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page) {
  (void)ix;
  const uint32_t max = tag.innerMax;
  if (node.count > max) return false;
  std::memset(page, 0, kNtxPage);
  PutLe16(page, node.count);
  const uint32_t itemsStart = 2 + (max + 1) * 2;
  const uint32_t size = ItemSize(tag);
  for (uint32_t i = 0; i <= max; ++i) {
    const uint32_t at = itemsStart + i * size;
    PutLe16(page + 2 + 2 * i, static_cast<uint16_t>(at));
    if (i > node.count) continue;
    if (i == node.count) {
      PutLe32(page + at, node.leaf ? 0 : node.lastChild);
      continue;
    }
    PutLe32(page + at, node.leaf ? 0 : node.children[i]);
    PutLe32(page + at + 4, node.recnos[i]);
    std::memcpy(page + at + 8, NodeKey(node, tag, i), tag.keyLength);
  }
  return true;
}

void EncodeNtxHeader(const IndexFile& ix, const IndexTag& tag, uint8_t* out) {
  (void)ix;
  std::memset(out, 0, kNtxPage);
  PutLe16(out, 6);
  PutLe16(out + 2, 1);
  PutLe32(out + 4, tag.root);
  PutLe16(out + 12, static_cast<uint16_t>(ItemSize(tag)));
  PutLe16(out + 14, tag.keyLength);
  PutLe16(out + 16, tag.decimals);
  PutLe16(out + 18, tag.innerMax);
  PutLe16(out + 20, static_cast<uint16_t>(tag.innerMax / 2));
  PutHeaderText(out + 22, 256, tag.keyText);
  out[278] = tag.unique ? 1 : 0;
}

bool SetNtxCapacity(const IndexFile& ix, IndexTag* tag) {
  (void)ix;
  if (tag->keyLength == 0 || tag->keyLength > 250) return false;
  const uint32_t max = MaxItems(*tag);
  if (max < 2) return false;
  tag->leafMax = tag->innerMax = static_cast<uint16_t>(max);
  tag->nodeCapacity = static_cast<uint16_t>(max + 1);
  return true;
}
