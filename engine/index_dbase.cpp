// dBase's index layouts. A .NDX has a 512-byte header: the root page and
// the count of pages (u32 at 0 and 4), the key length (u16 at 12), the most
// keys a page holds (14), the key type (16: 0 text, 1 number or date), the
// entry size (18: key + 8 rounded up to 4), the unique flag (23) and the key
// expression (24). Its pages are 512 bytes numbered from the file's start:
// a key count (u32), then entries of the child page (0 on leaves), the
// record number (0 on inner pages) and the key; an inner page has one more
// entry than keys, whose child holds everything past the last key.
//
// A .MDX is read in 512-byte pages as well: the file header (pages per
// block at 20, block size at 22, the tag count at 28, the page count at 32)
// and at 544 a table of 32-byte tag entries (header page, 11-byte name, key
// format, key type at 20). Each tag's header page holds its root (0), key
// format (8: 0x08 descending, 0x40 unique), key type (9), key length (12),
// keys per block (14), entry size (18), unique flag (23), key expression
// (24, 220 bytes) and FOR expression (kMdxForAt, 220 bytes; empty when the
// tag has none). Blocks: a key count and a
// reserved word (u32 each), then entries of a pointer (record number on
// leaves, child page inside) and the key; an inner block's pointer after
// its last key is its last child, 0 on a leaf. Number keys are 12-byte
// decimal (BCD), dates 8-byte doubles of the Julian day.
#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/index_formats.h"

namespace {

constexpr uint32_t kNdxPage = 512;
constexpr uint32_t kMdxUnit = 512;
constexpr uint32_t kMdxTagTable = 544;
constexpr uint32_t kMdxTagEntry = 32;
constexpr uint32_t kMdxForAt = 0x100;
constexpr uint32_t kMdxExprLength = 220;

uint32_t Head(const IndexFile& ix) { return ix.format == kIndexNdx ? 4u : 8u; }


}  // namespace

uint32_t DbaseEntrySize(const IndexFile& ix, const IndexTag& tag) {
  return ix.format == kIndexNdx ? (tag.keyLength + 8u + 3u) & ~3u : (tag.keyLength + 4u + 3u) & ~3u;
}

int ReadNdxHeader(IndexFile& ix, const uint8_t* first, uint32_t size) {
  if (size < kNdxPage) return kIndexBadFile;
  ix.pageSize = kNdxPage;
  ix.allocUnit = kNdxPage;
  ix.shape = kTreeExtraChild;
  IndexTag& tag = ix.tags[0];
  IndexBaseName(ix.path, tag.name, sizeof tag.name);
  const uint32_t root = GetLe32(first);
  if (root == 0 || root > 0xFFFFFFFFu / kNdxPage) return kIndexBadFile;
  tag.root = root * kNdxPage;
  tag.keyLength = GetLe16(first + 12);
  if (tag.keyLength == 0 || tag.keyLength > 100) return kIndexBadFile;
  if (GetLe16(first + 18) != DbaseEntrySize(ix, tag)) return kIndexBadFile;
  tag.keyType = GetLe16(first + 16) == 0 ? 'C' : 'N';
  tag.compare = tag.keyType == 'C' ? kCompareBytes : kCompareDouble;
  if (tag.keyType != 'C' && tag.keyLength != 8) return kIndexBadFile;
  tag.unique = first[23] != 0;
  CopyHeaderText(tag.keyText, sizeof tag.keyText, first + 24, kNdxPage - 24);
  std::memcpy(tag.collation, "MACHINE", 8);
  ix.tagCount = 1;
  return kIndexOk;
}

int ReadMdxHeaders(IndexFile& ix, const uint8_t* first, uint32_t size) {
  if (size < kMdxTagTable) return kIndexBadFile;
  ix.shape = kTreeExtraChild;
  ix.allocUnit = kMdxUnit;
  const uint32_t blockSize = GetLe16(first + 22);
  if (blockSize < kMdxUnit || blockSize > kIndexPageMax || blockSize % kMdxUnit != 0) return kIndexBadFile;
  ix.pageSize = blockSize;
  const uint32_t entryLength = first[26];
  const uint32_t tags = GetLe16(first + 28);
  if (tags > kIndexTagMax || entryLength < 21 || entryLength > 64) return kIndexBadFile;
  for (uint32_t i = 0; i < tags; ++i) {
    uint8_t entry[64];
    const uint64_t at = kMdxTagTable + uint64_t{i} * entryLength;
    if (!SpanFits(at, entryLength, ix.length)) return kIndexBadFile;
    if (!ReadAllAt(ix.file, at, entry, entryLength)) return kIndexIoError;
    IndexTag& tag = ix.tags[i];
    CopyHeaderText(tag.name, sizeof tag.name, entry + 4, 11);
    const uint64_t headerAt = uint64_t{GetLe32(entry)} * kMdxUnit;
    if (!SpanFits(headerAt, kMdxUnit, ix.length)) return kIndexBadFile;
    tag.header = static_cast<uint32_t>(headerAt);
    uint8_t h[kMdxUnit];
    if (!ReadAllAt(ix.file, headerAt, h, kMdxUnit)) return kIndexIoError;
    const uint64_t root = uint64_t{GetLe32(h)} * kMdxUnit;
    if (root == 0 || root > 0xFFFFFFFFu) return kIndexBadFile;
    tag.root = static_cast<uint32_t>(root);
    const uint8_t format = h[8];
    tag.keyType = h[9];
    tag.keyLength = GetLe16(h + 12);
    if (tag.keyLength == 0 || tag.keyLength > 100 || GetLe16(h + 18) != DbaseEntrySize(ix, tag))
      return kIndexBadFile;
    if (tag.keyType == 'N' || tag.keyType == 'F') {
      if (tag.keyLength != 12) return kIndexBadFile;
      tag.keyType = 'N';
      tag.compare = kCompareBcd;
    } else if (tag.keyType == 'D') {
      if (tag.keyLength != 8) return kIndexBadFile;
      tag.compare = kCompareDouble;
    } else if (tag.keyType == 'C') {
      tag.compare = kCompareBytes;
    } else {
      return kIndexBadFile;
    }
    tag.descending = (format & 0x08) != 0;
    tag.reversed = tag.descending;
    tag.unique = (format & 0x40) != 0 || h[23] != 0;
    CopyHeaderText(tag.keyText, sizeof tag.keyText, h + 24, kMdxExprLength);
    CopyHeaderText(tag.forText, sizeof tag.forText, h + kMdxForAt, kMdxExprLength);
    std::memcpy(tag.collation, "MACHINE", 8);
    ix.tagCount = static_cast<uint16_t>(i + 1);
  }
  return kIndexOk;
}

bool DecodeDbasePage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node) {
  const uint32_t head = Head(ix);
  const uint32_t size = DbaseEntrySize(ix, tag);
  const uint32_t count = GetLe32(page);
  if (count > node->capacity || head + uint64_t{count} * size > ix.pageSize) return false;
  node->count = static_cast<uint16_t>(count);
  node->left = node->right = kNoPage;
  const uint32_t keyAt = ix.format == kIndexNdx ? 8 : 4;
  // The pointer after the last key: a last child on inner pages. On a leaf
  // of a .NDX it is the child word of that slot, 0; a .MDX leaf keeps 0 there.
  const uint8_t* after = page + head + count * size;
  const uint32_t last = head + count * size + 4 <= ix.pageSize ? GetLe32(after) : 0;
  const uint32_t firstChild = count > 0 ? GetLe32(page + head) : last;
  node->leaf = ix.format == kIndexNdx ? firstChild == 0 : last == 0;
  node->lastChild = 0;
  if (!node->leaf) {
    if (head + count * size + 4 > ix.pageSize || last == 0 || last > 0xFFFFFFFFu / ix.allocUnit) return false;
    node->lastChild = last * ix.allocUnit;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = page + head + i * size;
    std::memcpy(NodeKey(*node, tag, i), entry + keyAt, tag.keyLength);
    uint32_t child, recno;
    if (ix.format == kIndexNdx) {
      child = GetLe32(entry);
      recno = GetLe32(entry + 4);
    } else {
      child = node->leaf ? 0 : GetLe32(entry);
      recno = node->leaf ? GetLe32(entry) : 0;
    }
    if (!node->leaf && (child == 0 || child > 0xFFFFFFFFu / ix.allocUnit)) return false;
    if (node->leaf && child != 0) return false;
    node->children[i] = child * ix.allocUnit;
    node->recnos[i] = recno;
  }
  return true;
}

bool EncodeDbasePage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page) {
  const uint32_t head = Head(ix);
  const uint32_t size = DbaseEntrySize(ix, tag);
  // A .NDX inner page gives its last child a whole entry; a .MDX block
  // keeps one pointer after its last key, 0 on a leaf.
  const uint32_t tail = ix.format == kIndexNdx ? (node.leaf ? 0u : size) : 4u;
  if (head + node.count * size + tail > ix.pageSize) return false;
  std::memset(page, 0, ix.pageSize);
  PutLe32(page, node.count);
  const uint32_t keyAt = ix.format == kIndexNdx ? 8 : 4;
  for (uint32_t i = 0; i < node.count; ++i) {
    uint8_t* entry = page + head + i * size;
    std::memcpy(entry + keyAt, NodeKey(node, tag, i), tag.keyLength);
    if (ix.format == kIndexNdx) {
      PutLe32(entry, node.leaf ? 0 : node.children[i] / ix.allocUnit);
      PutLe32(entry + 4, node.leaf ? node.recnos[i] : 0);
    } else {
      PutLe32(entry, node.leaf ? node.recnos[i] : node.children[i] / ix.allocUnit);
    }
  }
  if (!node.leaf) PutLe32(page + head + node.count * size, node.lastChild / ix.allocUnit);
  return true;
}

void EncodeNdxHeader(const IndexFile& ix, uint32_t pages, uint8_t* out) {
  const IndexTag& tag = ix.tags[0];
  std::memset(out, 0, kNdxPage);
  PutLe32(out, tag.root / kNdxPage);
  PutLe32(out + 4, pages);
  PutLe16(out + 12, tag.keyLength);
  PutLe16(out + 14, tag.leafMax);
  PutLe16(out + 16, tag.keyType == 'C' ? 0 : 1);
  PutLe16(out + 18, static_cast<uint16_t>(DbaseEntrySize(ix, tag)));
  out[23] = tag.unique ? 1 : 0;
  PutHeaderText(out + 24, kNdxPage - 24, tag.keyText);
}

void EncodeMdxFileHeader(const IndexFile& ix, uint32_t pages, uint8_t* out) {
  std::memset(out, 0, 4 * kMdxUnit);
  out[0] = 2;
  IndexBaseName(ix.path, reinterpret_cast<char*>(out + 4), 16);
  PutLe16(out + 20, static_cast<uint16_t>(ix.pageSize / kMdxUnit));
  PutLe16(out + 22, static_cast<uint16_t>(ix.pageSize));
  out[24] = ix.structural ? 1 : 0;
  out[25] = 0x30;
  out[26] = kMdxTagEntry;
  PutLe16(out + 28, ix.tagCount);
  PutLe32(out + 32, pages);
  for (uint32_t i = 0; i < ix.tagCount; ++i) {
    const IndexTag& tag = ix.tags[i];
    uint8_t* entry = out + kMdxTagTable + i * kMdxTagEntry;
    PutLe32(entry, tag.header / kMdxUnit);
    PutHeaderText(entry + 4, 11, tag.name);
    entry[15] = static_cast<uint8_t>((tag.descending ? 0x08 : 0) | (tag.unique ? 0x40 : 0));
    entry[20] = tag.keyType;
  }
}

void EncodeMdxTagHeader(const IndexFile& ix, const IndexTag& tag, uint32_t pages, uint8_t* out) {
  std::memset(out, 0, kMdxUnit);
  PutLe32(out, tag.root / kMdxUnit);
  PutLe32(out + 4, pages);
  out[8] = static_cast<uint8_t>((tag.descending ? 0x08 : 0) | (tag.unique ? 0x40 : 0));
  out[9] = tag.keyType;
  PutLe16(out + 12, tag.keyLength);
  PutLe16(out + 14, tag.leafMax);
  PutLe16(out + 18, static_cast<uint16_t>(DbaseEntrySize(ix, tag)));
  out[23] = tag.unique ? 1 : 0;
  PutHeaderText(out + 24, kMdxExprLength, tag.keyText);
  PutHeaderText(out + kMdxForAt, kMdxExprLength, tag.forText);
}

bool SetDbaseCapacity(const IndexFile& ix, IndexTag* tag) {
  const uint32_t size = DbaseEntrySize(ix, *tag);
  const uint32_t room = ix.pageSize - Head(ix);
  if (room / size < 3) return false;
  if (ix.format == kIndexNdx) {
    tag->leafMax = static_cast<uint16_t>(room / size);
    tag->innerMax = static_cast<uint16_t>(room / size - 1);
  } else {
    tag->leafMax = tag->innerMax = static_cast<uint16_t>((room - 4) / size);
  }
  tag->nodeCapacity = static_cast<uint16_t>(tag->leafMax + 1);
  return true;
}
