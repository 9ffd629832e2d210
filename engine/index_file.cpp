// Pages of an index file read and written through the checked reader, the
// decoded nodes' memory, key order, and the header words a change moves.
#include "engine/index_file.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/index_formats.h"
#include "engine/index_keys.h"

bool AllocIndexNode(const IndexTag& tag, IndexNode* node) {
  *node = IndexNode{};
  const uint32_t capacity = tag.nodeCapacity;
  const size_t keys = size_t{capacity} * tag.keyLength;
  auto* block = static_cast<uint8_t*>(EngineAlloc(keys + size_t{capacity} * 8 + 8));
  if (block == nullptr) return false;
  node->capacity = static_cast<uint16_t>(capacity);
  node->recnos = reinterpret_cast<uint32_t*>(block);
  node->children = node->recnos + capacity;
  node->keys = block + size_t{capacity} * 8;
  return true;
}

void FreeIndexNode(IndexNode* node) {
  EngineFree(node->recnos);
  *node = IndexNode{};
}

namespace {

// The cache slot of a page, made on first use; null without one.
uint8_t* CacheSlot(IndexFile& ix, uint32_t offset, bool* hit) {
  *hit = false;
  if (ix.readOnly || ix.pageSize == 0) return nullptr;
  if (ix.cache == nullptr) {
    ix.cache = static_cast<uint8_t*>(EngineAlloc(size_t{kIndexCacheSlots} * ix.pageSize));
    ix.cached = static_cast<uint32_t*>(EngineAlloc(kIndexCacheSlots * sizeof(uint32_t)));
    if (ix.cache == nullptr || ix.cached == nullptr) {
      EngineFree(ix.cache);
      EngineFree(ix.cached);
      ix.cache = nullptr;
      ix.cached = nullptr;
      return nullptr;
    }
  }
  const uint32_t slot = (offset / 512) % kIndexCacheSlots;
  *hit = ix.cached[slot] == offset;
  ix.cached[slot] = offset;
  return ix.cache + size_t{slot} * ix.pageSize;
}

}  // namespace

int ReadIndexNode(IndexFile& ix, const IndexTag& tag, uint32_t offset, IndexNode* node) {
  if (offset == 0 || !SpanFits(offset, ix.pageSize, ix.length)) return kIndexBadFile;
  bool hit = false;
  uint8_t* slot = CacheSlot(ix, offset, &hit);
  uint8_t own[kIndexPageMax];
  uint8_t* page = slot != nullptr ? slot : own;
  if (!hit) {
    if (!ReadAllAt(ix.file, offset, page, ix.pageSize)) {
      if (slot != nullptr) ix.cached[(offset / 512) % kIndexCacheSlots] = 0;
      return kIndexIoError;
    }
    ++ix.pageReads;
  }
  node->page = offset;
  bool decoded = false;
  switch (ix.format) {
    case kIndexCdx: case kIndexIdxCompact: case kIndexIdxStandard:
      decoded = DecodeFoxPage(ix, tag, page, node);
      break;
    case kIndexNdx: case kIndexMdx:
      decoded = DecodeDbasePage(ix, tag, page, node);
      break;
    case kIndexNtx:
      decoded = DecodeNtxPage(ix, tag, page, node);
      break;
    default:
      break;
  }
  return decoded ? kIndexOk : kIndexBadFile;
}

namespace {

bool EncodeNode(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page) {
  switch (ix.format) {
    case kIndexCdx: case kIndexIdxCompact: case kIndexIdxStandard:
      return EncodeFoxPage(ix, tag, node, page);
    case kIndexNdx: case kIndexMdx:
      return EncodeDbasePage(ix, tag, node, page);
    case kIndexNtx:
      return EncodeNtxPage(ix, tag, node, page);
    default:
      return false;
  }
}

// The writes of one change land in the order they are made, whatever a
// crash keeps of unflushed writes: each write after the first of a change
// waits until the ones before it are durable. A file being built is a
// temporary one that nothing reads before its one flush.
bool InOrder(IndexFile& ix) { return ix.building || ix.changeWrites++ == 0 || PlatFileFlush(ix.file); }

int WriteWord(IndexFile& ix, uint64_t at, uint32_t value) {
  uint8_t bytes[4];
  PutLe32(bytes, value);
  return InOrder(ix) && WriteAllAt(ix.file, at, bytes, 4) ? kIndexOk : kIndexIoError;
}

}  // namespace

bool IndexNodeFits(const IndexFile& ix, const IndexTag& tag, const IndexNode& node) {
  uint8_t page[kIndexPageMax];
  return EncodeNode(ix, tag, node, page);
}

int WriteIndexNode(IndexFile& ix, const IndexTag& tag, const IndexNode& node) {
  uint8_t page[kIndexPageMax];
  if (!EncodeNode(ix, tag, node, page)) return kIndexBadFile;
  bool hit = false;
  uint8_t* slot = ix.cache != nullptr ? CacheSlot(ix, node.page, &hit) : nullptr;
  if (!InOrder(ix)) return kIndexIoError;
  if (!WriteAllAt(ix.file, node.page, page, ix.pageSize)) {
    // What the file holds there is not known now.
    if (slot != nullptr) ix.cached[(node.page / 512) % kIndexCacheSlots] = 0;
    return kIndexIoError;
  }
  if (slot != nullptr) std::memcpy(slot, page, ix.pageSize);
  ++ix.pageWrites;
  if (uint64_t{node.page} + ix.pageSize > ix.length) ix.length = uint64_t{node.page} + ix.pageSize;
  return kIndexOk;
}

int CompareIndexKeys(const IndexTag& tag, const uint8_t* a, const uint8_t* b) {
  int c = 0;
  switch (tag.compare) {
    case kCompareDouble: {
      double x = GetLeDouble(a), y = GetLeDouble(b);
      c = x < y ? -1 : (x > y ? 1 : 0);
      break;
    }
    case kCompareBcd:
      c = CompareBcd(a, b);
      break;
    default:
      c = std::memcmp(a, b, tag.keyLength);
      c = c < 0 ? -1 : (c > 0 ? 1 : 0);
      break;
  }
  return tag.reversed ? -c : c;
}

int CompareIndexEntries(const IndexTag& tag, const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb) {
  int c = CompareIndexKeys(tag, a, b);
  if (c != 0) return c;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

namespace {

// The first entry under page (its leftmost leaf's first); *empty when that
// leaf holds none.
int FirstEntryUnder(IndexFile& ix, const IndexTag& tag, IndexNode& n, uint32_t page, bool* empty) {
  for (uint32_t depth = 0;; ++depth) {
    if (depth >= kIndexDepthMax) return kIndexTooDeep;
    const int code = ReadIndexNode(ix, tag, page, &n);
    if (code != kIndexOk) return code;
    if (n.leaf || ChildCount(ix, n) == 0) {
      *empty = !n.leaf || n.count == 0;
      return kIndexOk;
    }
    page = ChildAt(ix, n, 0);
  }
}

}  // namespace

int ChooseIndexChild(IndexFile& ix, const IndexTag& tag, const IndexNode& n, const uint8_t* key, uint32_t recno,
                     uint32_t* chosen) {
  const uint32_t children = ChildCount(ix, n);
  uint32_t i = 0;
  if (tag.innerRecnos) {
    while (i < n.count && CompareIndexEntries(tag, NodeKey(n, tag, i), n.recnos[i], key, recno) < 0) ++i;
    *chosen = i < children ? i : children - 1;
    return kIndexOk;
  }
  while (i < n.count && CompareIndexKeys(tag, NodeKey(n, tag, i), key) < 0) ++i;
  uint32_t last = i;
  while (last < n.count && last + 1 < children && CompareIndexKeys(tag, NodeKey(n, tag, last), key) == 0) ++last;
  if (i >= children) i = children - 1;
  if (last >= children) last = children - 1;
  if (last == i) {
    *chosen = i;
    return kIndexOk;
  }
  // Equal keys over children i … last, in the order of their records.
  IndexNode probe;
  if (!AllocIndexNode(tag, &probe)) return kIndexNoMemory;
  int code = kIndexOk;
  while (code == kIndexOk && i < last) {
    const uint32_t mid = (i + last + 1) / 2;
    bool empty = false;
    code = FirstEntryUnder(ix, tag, probe, ChildAt(ix, n, mid), &empty);
    if (code != kIndexOk) break;
    if (empty || CompareIndexEntries(tag, NodeKey(probe, tag, 0), probe.recnos[0], key, recno) <= 0) i = mid;
    else last = mid - 1;
  }
  FreeIndexNode(&probe);
  *chosen = i;
  return code;
}

void CloseIndexFile(IndexFile& ix) {
  if (ix.file != kNoFile) PlatFileClose(ix.file);
  EngineFree(ix.cache);
  EngineFree(ix.cached);
  if (ix.tags != nullptr) {
    for (uint32_t i = 0; i < kIndexTagMax; ++i) {
      EngineFree(ix.tags[i].key);
      EngineFree(ix.tags[i].filter);
    }
    EngineFree(ix.tags);
  }
  ix = IndexFile{};
}

bool AllocateIndexPage(IndexFile& ix, uint32_t* page) {
  const uint64_t align = ix.format == kIndexNtx ? ix.pageSize : 512;
  const uint64_t at = (ix.length + align - 1) / align * align;
  if (at + ix.pageSize > 0xFFFFFFFFu) return false;
  ix.length = at + ix.pageSize;
  *page = static_cast<uint32_t>(at);
  return true;
}

void IndexBaseName(const char* path, char* out, size_t size) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  size_t n = 0;
  for (; name[n] != '\0' && name[n] != '.' && n + 1 < size; ++n)
    out[n] = name[n] >= 'a' && name[n] <= 'z' ? static_cast<char>(name[n] - 32) : name[n];
  out[n] = '\0';
}

void CopyHeaderText(char* out, uint32_t size, const uint8_t* bytes, uint32_t count) {
  uint32_t n = 0;
  while (n < count && n + 1 < size && bytes[n] != 0) {
    out[n] = static_cast<char>(bytes[n]);
    ++n;
  }
  out[n] = '\0';
}

void PutHeaderText(uint8_t* out, uint32_t size, const char* text) {
  for (uint32_t n = 0; n + 1 < size && text[n] != '\0'; ++n) out[n] = static_cast<uint8_t>(text[n]);
}

bool SetIndexCapacity(const IndexFile& ix, IndexTag* tag) {
  switch (ix.format) {
    case kIndexCdx: case kIndexIdxCompact: case kIndexIdxStandard:
      return SetFoxCapacity(ix, tag);
    case kIndexNdx: case kIndexMdx:
      return SetDbaseCapacity(ix, tag);
    case kIndexNtx:
      return tag->innerMax != 0 || SetNtxCapacity(ix, tag);
    default:
      return false;
  }
}

int WriteIndexRoot(IndexFile& ix, const IndexTag& tag) {
  switch (ix.format) {
    case kIndexCdx: case kIndexIdxCompact: case kIndexIdxStandard:
      return WriteWord(ix, tag.header, tag.root);
    case kIndexNdx:
      return WriteWord(ix, 0, tag.root / ix.allocUnit);
    case kIndexMdx:
      return WriteWord(ix, tag.header, tag.root / ix.allocUnit);
    case kIndexNtx:
      return WriteWord(ix, 4, tag.root);
    default:
      return kIndexBadFile;
  }
}

int WriteIndexPageCount(IndexFile& ix) {
  const uint32_t pages = static_cast<uint32_t>((ix.length + 511) / 512);
  switch (ix.format) {
    case kIndexNdx: return WriteWord(ix, 4, pages);
    case kIndexMdx: return WriteWord(ix, 32, pages);
    case kIndexIdxStandard: return WriteWord(ix, 8, static_cast<uint32_t>(ix.length));
    default: return kIndexOk;
  }
}
