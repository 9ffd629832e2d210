// FoxPro's index layouts. A compact tag header is 1024 bytes: the root page
// (u32 at 0), the free list (4), the key length (u16 at 12), the options
// byte (14: 0x01 unique, 0x08 FOR clause, 0x20 compact, 0x40 compound),
// the collation name (8 bytes at 0x1EE, empty for the machine's order), the
// descending word (0x1F6), the FOR expression's place and length in the
// pool (0x1F8, 0x1FA), the key expression's (0x1FC, 0x1FE), and the pool of
// 512 bytes. A .CDX begins with such a header for its tag directory, itself
// a compact index whose keys are the tag names and whose record numbers are
// the offsets of the tags' headers. A standard .IDX has a 512-byte header
// with the expressions at 16 and 236 (220 bytes each).
//
// Pages are 512 bytes: the attributes (u16: 1 root, 2 leaf), the key count,
// the left and right siblings (-1 none). Compact inner pages hold key,
// record number and child (both big-endian) per entry; compact leaves hold,
// after a 24-byte head of masks and bit counts, one packed little-endian
// word per entry (record number, then the count of bytes the key shares
// with the one before, then the count of trailing blanks dropped) and the
// keys' remaining bytes stored from the end of the page backwards. Standard
// pages hold key and a big-endian pointer per entry. Numbers in headers are
// little-endian.
#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/index_formats.h"

namespace {

constexpr uint32_t kFoxPage = 512;
constexpr uint32_t kFoxTagHeader = 1024;
constexpr uint32_t kLeafHead = 24;
constexpr uint32_t kLeafRoom = kFoxPage - kLeafHead;  // 488
constexpr uint32_t kInnerRoom = kFoxPage - 12;        // 500
constexpr uint32_t kCollationAt = 0x1EE;
constexpr uint32_t kLeafWordMin = 3;
constexpr uint32_t kLeafWordMax = 8;

uint32_t BitsFor(uint32_t value) {
  uint32_t bits = 0;
  while (bits < 32 && (value >> bits) != 0) ++bits;
  return bits;
}

bool Compact(const IndexFile& ix) { return ix.format != kIndexIdxStandard; }

// Fills the tag from a compact header image (1024 bytes).
bool DecodeCompactTag(const uint8_t* h, IndexTag* tag) {
  tag->root = GetLe32(h);
  tag->keyLength = GetLe16(h + 12);
  if (tag->keyLength == 0 || tag->keyLength > 240) return false;
  const uint8_t options = h[14];
  tag->unique = options & 0x01;
  tag->descending = GetLe16(h + 0x1F6) != 0;
  const uint8_t* pool = h + 512;
  const uint32_t keyAt = GetLe16(h + 0x1FC), keyLength = GetLe16(h + 0x1FE);
  const uint32_t forAt = GetLe16(h + 0x1F8), forLength = GetLe16(h + 0x1FA);
  if (!SpanFits(keyAt, keyLength, 512)) return false;
  CopyHeaderText(tag->keyText, sizeof tag->keyText, pool + keyAt, keyLength);
  tag->forText[0] = '\0';
  if (forLength > 0 && (options & 0x08) != 0) {
    // The FOR text follows the key's when its place is not where the key is.
    uint32_t at = forAt != keyAt && SpanFits(forAt, forLength, 512) ? forAt : keyAt + keyLength;
    if (!SpanFits(at, forLength, 512)) return false;
    CopyHeaderText(tag->forText, sizeof tag->forText, pool + at, forLength);
  }
  CopyHeaderText(tag->collation, sizeof tag->collation, h + kCollationAt, 8);
  for (char* c = tag->collation; *c != '\0'; ++c)
    if (*c < ' ' || *c > '~') {
      tag->collation[0] = '\0';
      break;
    }
  if (tag->collation[0] == '\0') std::memcpy(tag->collation, "MACHINE", 8);
  tag->innerRecnos = 1;
  tag->trailByte = ' ';
  return true;
}

// The names and header offsets of a .CDX's tags, read from its directory:
// a compact tree whose leaves are walked left to right through the
// descent, with no more pages visited than the file holds.
struct DirectoryWalk {
  IndexFile& ix;
  IndexTag directory;
  uint32_t visits;
  int code = kIndexOk;

  void Visit(uint32_t offset, uint32_t depth) {
    if (code != kIndexOk) return;
    if (depth >= kIndexDepthMax || visits == 0) {
      code = kIndexBadFile;
      return;
    }
    --visits;
    IndexNode node;
    if (!AllocIndexNode(directory, &node)) {
      code = kIndexNoMemory;
      return;
    }
    code = ReadIndexNode(ix, directory, offset, &node);
    for (uint32_t i = 0; code == kIndexOk && i < node.count; ++i) {
      if (!node.leaf) {
        Visit(node.children[i], depth + 1);
        continue;
      }
      if (ix.tagCount >= kIndexTagMax) {
        code = kIndexBadFile;
        break;
      }
      IndexTag& tag = ix.tags[ix.tagCount];
      CopyHeaderText(tag.name, sizeof tag.name, NodeKey(node, directory, i), directory.keyLength);
      for (size_t n = std::strlen(tag.name); n > 0 && tag.name[n - 1] == ' ';) tag.name[--n] = '\0';
      tag.header = node.recnos[i];
      uint8_t h[kFoxTagHeader];
      if (!SpanFits(tag.header, kFoxTagHeader, ix.length)) {
        code = kIndexBadFile;
      } else if (!ReadAllAt(ix.file, tag.header, h, kFoxTagHeader)) {
        code = kIndexIoError;
      } else if (!DecodeCompactTag(h, &tag)) {
        code = kIndexBadFile;
      } else {
        ++ix.tagCount;
      }
    }
    FreeIndexNode(&node);
  }
};


void PutLeafWord(uint8_t* at, uint32_t bytes, uint64_t word) {
  for (uint32_t b = 0; b < bytes; ++b) at[b] = static_cast<uint8_t>(word >> (8 * b));
}

uint64_t GetLeafWord(const uint8_t* at, uint32_t bytes) {
  uint64_t word = 0;
  for (uint32_t b = 0; b < bytes; ++b) word |= uint64_t{at[b]} << (8 * b);
  return word;
}

bool DecodeCompactLeaf(const IndexTag& tag, const uint8_t* page, IndexNode* node) {
  const uint32_t recMask = GetLe32(page + 14);
  const uint8_t dupMask = page[18], trailMask = page[19];
  const uint32_t recBits = page[20], dupBits = page[21];
  const uint32_t wordBytes = page[23];
  if (wordBytes < kLeafWordMin || wordBytes > kLeafWordMax || recBits > 32 || dupBits > 8 ||
      recBits + dupBits + page[22] > wordBytes * 8)
    return false;
  if (node->count * wordBytes > kLeafRoom) return false;
  const uint32_t length = tag.keyLength;
  uint32_t dataEnd = kFoxPage;
  const uint32_t wordsEnd = kLeafHead + node->count * wordBytes;
  for (uint32_t i = 0; i < node->count; ++i) {
    const uint64_t word = GetLeafWord(page + kLeafHead + i * wordBytes, wordBytes);
    const uint32_t dup = static_cast<uint32_t>(word >> recBits) & dupMask;
    const uint32_t trail = static_cast<uint32_t>(word >> (recBits + dupBits)) & trailMask;
    if (dup + trail > length || (i == 0 && dup > 0)) return false;
    const uint32_t stored = length - dup - trail;
    if (dataEnd < wordsEnd + stored) return false;
    dataEnd -= stored;
    uint8_t* key = NodeKey(*node, tag, i);
    if (dup > 0) std::memcpy(key, NodeKey(*node, tag, i - 1), dup);
    std::memcpy(key + dup, page + dataEnd, stored);
    std::memset(key + dup + stored, tag.trailByte, trail);
    node->recnos[i] = static_cast<uint32_t>(word) & recMask;
    node->children[i] = 0;
  }
  return true;
}

// The bytes a key shares with the one before (dup) and its trailing bytes
// dropped (trail).
void Compression(const IndexTag& tag, const uint8_t* prev, const uint8_t* key, uint32_t* dup, uint32_t* trail) {
  const uint32_t length = tag.keyLength;
  *trail = 0;
  while (*trail < length && key[length - 1 - *trail] == tag.trailByte) ++*trail;
  *dup = 0;
  if (prev != nullptr)
    while (*dup < length - *trail && prev[*dup] == key[*dup]) ++*dup;
}

bool EncodeCompactLeaf(const IndexTag& tag, const IndexNode& node, uint8_t* page) {
  const uint32_t length = tag.keyLength;
  uint32_t maxRecno = 1;
  for (uint32_t i = 0; i < node.count; ++i)
    if (node.recnos[i] > maxRecno) maxRecno = node.recnos[i];
  const uint32_t countBits = BitsFor(length);
  const uint32_t wordBytes = CompactLeafWordBytes(tag, maxRecno);
  if (wordBytes > kLeafWordMax) return false;
  uint32_t recBits = wordBytes * 8 - 2 * countBits;
  if (recBits > 32) recBits = 32;
  const uint32_t countMask = (1u << countBits) - 1;
  uint32_t dataEnd = kFoxPage;
  const uint32_t wordsEnd = kLeafHead + node.count * wordBytes;
  if (wordsEnd > kFoxPage) return false;
  for (uint32_t i = 0; i < node.count; ++i) {
    const uint8_t* key = NodeKey(node, tag, i);
    uint32_t dup, trail;
    Compression(tag, i > 0 ? NodeKey(node, tag, i - 1) : nullptr, key, &dup, &trail);
    const uint32_t stored = length - dup - trail;
    if (dataEnd < wordsEnd + stored) return false;
    dataEnd -= stored;
    std::memcpy(page + dataEnd, key + dup, stored);
    const uint64_t word = uint64_t{node.recnos[i]} | uint64_t{dup} << recBits |
                          uint64_t{trail} << (recBits + countBits);
    PutLeafWord(page + kLeafHead + i * wordBytes, wordBytes, word);
  }
  PutLe16(page + 12, static_cast<uint16_t>(dataEnd - wordsEnd));
  PutLe32(page + 14, recBits >= 32 ? 0xFFFFFFFFu : (1u << recBits) - 1);
  page[18] = static_cast<uint8_t>(countMask);
  page[19] = static_cast<uint8_t>(countMask);
  page[20] = static_cast<uint8_t>(recBits);
  page[21] = static_cast<uint8_t>(countBits);
  page[22] = static_cast<uint8_t>(countBits);
  page[23] = static_cast<uint8_t>(wordBytes);
  return true;
}

// Bytes one entry takes on an inner page (or any standard page).
uint32_t EntrySize(const IndexFile& ix, const IndexTag& tag) {
  return tag.keyLength + (Compact(ix) ? 8u : 4u);
}

}  // namespace

int ReadFoxHeaders(IndexFile& ix, const uint8_t* first, uint32_t size) {
  ix.pageSize = kFoxPage;
  ix.allocUnit = 1;
  ix.shape = kTreeUpperKeys;
  if (size < kFoxPage) return kIndexBadFile;
  const uint8_t options = first[14];
  if (ix.format == kIndexCdx || (options & 0x40) != 0) {
    if (size < kFoxTagHeader) return kIndexBadFile;
    ix.format = kIndexCdx;
    DirectoryWalk walk{ix, IndexTag{}, static_cast<uint32_t>(ix.length / kFoxPage)};
    if (!DecodeCompactTag(first, &walk.directory)) return kIndexBadFile;
    walk.directory.trailByte = ' ';
    if (!SetIndexCapacity(ix, &walk.directory)) return kIndexBadFile;
    walk.Visit(walk.directory.root, 0);
    return walk.code;
  }
  IndexTag& tag = ix.tags[0];
  IndexBaseName(ix.path, tag.name, sizeof tag.name);
  tag.header = 0;
  if ((options & 0x20) != 0) {
    if (size < kFoxTagHeader) return kIndexBadFile;
    ix.format = kIndexIdxCompact;
    if (!DecodeCompactTag(first, &tag)) return kIndexBadFile;
  } else {
    ix.format = kIndexIdxStandard;
    tag.root = GetLe32(first);
    tag.keyLength = GetLe16(first + 12);
    if (tag.keyLength == 0 || tag.keyLength > 240) return kIndexBadFile;
    tag.unique = options & 0x01;
    CopyHeaderText(tag.keyText, sizeof tag.keyText, first + 16, 220);
    tag.forText[0] = '\0';
    if ((options & 0x08) != 0) CopyHeaderText(tag.forText, sizeof tag.forText, first + 236, 220);
    std::memcpy(tag.collation, "MACHINE", 8);
    tag.trailByte = ' ';
  }
  ix.tagCount = 1;
  return kIndexOk;
}

bool DecodeFoxPage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node) {
  const uint16_t attributes = GetLe16(page);
  if (attributes > 3) return false;
  node->attributes = static_cast<uint8_t>(attributes);
  node->leaf = (attributes & 2) != 0;
  node->count = GetLe16(page + 2);
  node->left = GetLe32(page + 4);
  node->right = GetLe32(page + 8);
  node->lastChild = 0;
  if (node->count > node->capacity) return false;
  if (Compact(ix) && node->leaf) return DecodeCompactLeaf(tag, page, node);
  const uint32_t size = EntrySize(ix, tag);
  if (node->count * size > kInnerRoom) return false;
  for (uint32_t i = 0; i < node->count; ++i) {
    const uint8_t* entry = page + 12 + i * size;
    std::memcpy(NodeKey(*node, tag, i), entry, tag.keyLength);
    if (Compact(ix)) {
      node->recnos[i] = GetBe32(entry + tag.keyLength);
      node->children[i] = GetBe32(entry + tag.keyLength + 4);
    } else {
      const uint32_t pointer = GetBe32(entry + tag.keyLength);
      node->recnos[i] = node->leaf ? pointer : 0;
      node->children[i] = node->leaf ? 0 : pointer;
    }
  }
  return true;
}

bool EncodeFoxPage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page) {
  std::memset(page, 0, kFoxPage);
  const uint16_t attributes = static_cast<uint16_t>((node.leaf ? 2 : 0) | (node.page == tag.root ? 1 : 0));
  PutLe16(page, attributes);
  PutLe16(page + 2, node.count);
  PutLe32(page + 4, node.left);
  PutLe32(page + 8, node.right);
  if (Compact(ix) && node.leaf) return EncodeCompactLeaf(tag, node, page);
  const uint32_t size = EntrySize(ix, tag);
  if (node.count * size > kInnerRoom) return false;
  for (uint32_t i = 0; i < node.count; ++i) {
    uint8_t* entry = page + 12 + i * size;
    std::memcpy(entry, NodeKey(node, tag, i), tag.keyLength);
    if (Compact(ix)) {
      PutBe32(entry + tag.keyLength, node.recnos[i]);
      PutBe32(entry + tag.keyLength + 4, node.children[i]);
    } else {
      PutBe32(entry + tag.keyLength, node.leaf ? node.recnos[i] : node.children[i]);
    }
  }
  return true;
}

void EncodeFoxTagHeader(const IndexFile& ix, const IndexTag& tag, uint8_t* out) {
  const bool hasFor = tag.forText[0] != '\0';
  const uint8_t flags = static_cast<uint8_t>((tag.unique ? 0x01 : 0) | (hasFor ? 0x08 : 0));
  if (!Compact(ix)) {
    std::memset(out, 0, kFoxPage);
    PutLe32(out, tag.root);
    PutLe32(out + 4, kNoPage);
    PutLe32(out + 8, static_cast<uint32_t>(ix.length));
    PutLe16(out + 12, tag.keyLength);
    out[14] = flags;
    PutHeaderText(out + 16, 220, tag.keyText);
    PutHeaderText(out + 236, 220, tag.forText);
    return;
  }
  std::memset(out, 0, kFoxTagHeader);
  PutLe32(out, tag.root);
  PutLe32(out + 4, kNoPage);
  PutLe16(out + 12, tag.keyLength);
  out[14] = static_cast<uint8_t>(flags | 0x20 | (ix.format == kIndexCdx ? 0x40 : 0));
  out[15] = 1;
  PutLe16(out + 0x1F6, tag.descending ? 1 : 0);
  const uint16_t keyLength = static_cast<uint16_t>(std::strlen(tag.keyText) + 1);
  const uint16_t forLength = hasFor ? static_cast<uint16_t>(std::strlen(tag.forText) + 1) : 0;
  PutLe16(out + 0x1F8, keyLength);
  PutLe16(out + 0x1FA, forLength);
  PutLe16(out + 0x1FC, 0);
  PutLe16(out + 0x1FE, keyLength);
  std::memcpy(out + 512, tag.keyText, keyLength);
  if (hasFor) std::memcpy(out + 512 + keyLength, tag.forText, forLength);
}

bool EncodeCdxDirectory(const IndexFile& ix, uint32_t leafOffset, uint8_t* header, uint8_t* leaf) {
  IndexTag directory{};
  directory.keyLength = 10;
  directory.root = leafOffset;
  directory.trailByte = ' ';
  std::memcpy(directory.keyText, "", 1);
  std::memset(header, 0, kFoxTagHeader);
  PutLe32(header, leafOffset);
  PutLe32(header + 4, kNoPage);
  PutLe16(header + 12, 10);
  header[14] = 0xE0;
  header[15] = 1;
  PutLe16(header + 0x1FE, 1);
  // The names in byte order, as a leaf of the directory.
  uint8_t keys[kIndexTagMax * 10];
  uint32_t recnos[kIndexTagMax], children[kIndexTagMax] = {};
  uint16_t order[kIndexTagMax];
  for (uint16_t i = 0; i < ix.tagCount; ++i) order[i] = i;
  auto name = [&](uint16_t t, uint8_t* out) {
    std::memset(out, ' ', 10);
    for (uint32_t c = 0; c < 10 && ix.tags[t].name[c] != '\0'; ++c) out[c] = static_cast<uint8_t>(ix.tags[t].name[c]);
  };
  for (uint16_t i = 1; i < ix.tagCount; ++i)
    for (uint16_t j = i; j > 0; --j) {
      uint8_t a[10], b[10];
      name(order[j - 1], a);
      name(order[j], b);
      if (std::memcmp(a, b, 10) <= 0) break;
      uint16_t t = order[j - 1];
      order[j - 1] = order[j];
      order[j] = t;
    }
  for (uint16_t i = 0; i < ix.tagCount; ++i) {
    name(order[i], keys + i * 10);
    recnos[i] = ix.tags[order[i]].header;
  }
  IndexNode node;
  node.page = leafOffset;
  node.count = ix.tagCount;
  node.leaf = 1;
  node.capacity = kIndexTagMax;
  node.keys = keys;
  node.recnos = recnos;
  node.children = children;
  return EncodeFoxPage(ix, directory, node, leaf);
}

uint32_t CompactLeafWordBytes(const IndexTag& tag, uint32_t maxRecno) {
  const uint32_t wordBytes = (BitsFor(maxRecno) + 2 * BitsFor(tag.keyLength) + 7) / 8;
  return wordBytes < kLeafWordMin ? kLeafWordMin : wordBytes;
}

uint32_t CompactLeafEntryBytes(const IndexTag& tag, const uint8_t* prev, const uint8_t* key, uint32_t wordBytes) {
  uint32_t dup, trail;
  Compression(tag, prev, key, &dup, &trail);
  return wordBytes + tag.keyLength - dup - trail;
}

bool SetFoxCapacity(const IndexFile& ix, IndexTag* tag) {
  const uint32_t inner = kInnerRoom / EntrySize(ix, *tag);
  if (inner < 2) return false;
  tag->innerMax = static_cast<uint16_t>(inner);
  tag->leafMax = static_cast<uint16_t>(Compact(ix) ? kLeafRoom / kLeafWordMin : inner);
  tag->nodeCapacity = static_cast<uint16_t>((tag->leafMax > inner ? tag->leafMax : inner) + 1);
  return true;
}
