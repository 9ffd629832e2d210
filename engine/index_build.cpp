// Index files written whole: tags prepared from their expressions, every
// record's keys sorted, leaves packed full left to right, inner levels
// above them until one root, headers last, all into the rewrite's
// temporary file.
#include "engine/index_build.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/file_rewrite.h"
#include "engine/index_formats.h"
#include "engine/index_keys.h"
#include "engine/index_open.h"
#include "engine/index_write.h"

namespace {

// Builds an index file from scratch out of a table. BuildIndexFile prepares the tags, opens the
// rewrite's temporary file and lets WriteFile read and sort the keys, write one tree per tag and
// then the headers. The IndexFile is the shared state throughout: its shape picks the tree
// builder, its length grows as pages are allocated, and each tag carries its header position and
// root from the tree step to the header step. That order matters, because the headers hold values
// known only after the trees are written. The rebuild functions at the end turn the tags of an
// open index back into specs and feed them through the same path.
bool IsFox(uint8_t format) {
  return format == kIndexCdx || format == kIndexIdxCompact || format == kIndexIdxStandard;
}

// Must run before PrepareTag, which works out the tag's capacity from ix. The shape also picks the
// builder: kTreeBalanced goes to BuildBalancedTree, the other two to BuildLeafTree, where they
// differ in how an inner node takes its last child. The three FoxPro formats share the default
// case.
void SetShape(IndexFile& ix) {
  switch (ix.format) {
    case kIndexNdx:
      ix.pageSize = 512, ix.allocUnit = 512, ix.shape = kTreeExtraChild;
      break;
    case kIndexMdx:
      ix.pageSize = 1024, ix.allocUnit = 512, ix.shape = kTreeExtraChild;
      break;
    case kIndexNtx:
      ix.pageSize = 1024, ix.allocUnit = 1, ix.shape = kTreeBalanced;
      break;
    default:
      ix.pageSize = 512, ix.allocUnit = 1, ix.shape = kTreeUpperKeys;
      break;
  }
}

// The longest key in bytes a format takes. A text key of 120 bytes passes for the FoxPro formats
// and .NTX, but PrepareTag refuses it for .NDX and .MDX.
uint16_t KeyLimit(uint8_t format) {
  if (IsFox(format)) return 240;
  return format == kIndexNtx ? 250 : 100;
}

// Cuts text that is too long to size - 1 characters and ends it with a zero; a null text becomes
// an empty one. size must be at least 1.
void CopyText(char* out, size_t size, const char* text) {
  size_t n = text == nullptr ? 0 : std::strlen(text);
  if (n >= size) n = size - 1;
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

// The tag from its spec: expressions compiled, key type and length.
int PrepareTag(const IndexFile& ix, IndexTag& tag, const DbfTable& table, const char* alias,
               const IndexTagSpec& spec) {
  // Eleven bytes leave ten characters for the name; a longer one is cut without an error. The loop
  // below raises ASCII letters only.
  CopyText(tag.name, 11, spec.name);
  for (char* c = tag.name; *c != '\0'; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
  CopyText(tag.keyText, sizeof tag.keyText, spec.keyText);
  CopyText(tag.forText, sizeof tag.forText, spec.forText);
  std::memcpy(tag.collation, "MACHINE", 8);
  tag.unique = spec.unique;
  tag.descending = spec.descending;
  tag.reversed = ix.format == kIndexMdx && spec.descending;
  const bool clipper = ix.format == kIndexNtx;
  // On any failure from here on the expressions stay in the tag, and FreeTags releases them when
  // BuildIndexFile ends.
  tag.key = static_cast<IndexExpr*>(EngineAlloc(sizeof(IndexExpr)));
  if (tag.key == nullptr) return kIndexNoMemory;
  // The tag's own copy is compiled, not the spec's text, so the keys come from the same text that
  // the tag keeps, even if it was cut.
  if (CompileExpr(table, alias, tag.keyText, clipper, tag.key) != kExprOk) return kIndexNotCurrent;
  if (tag.forText[0] != '\0') {
    if (ix.format == kIndexNdx || ix.format == kIndexNtx) return kIndexNotCurrent;  // no place for it
    tag.filter = static_cast<IndexExpr*>(EngineAlloc(sizeof(IndexExpr)));
    if (tag.filter == nullptr) return kIndexNoMemory;
    if (CompileExpr(table, alias, tag.forText, clipper, tag.filter) != kExprOk ||
        tag.filter->type != kExprLogical)
      return kIndexNotCurrent;
  }
  const IndexExpr& key = *tag.key;
  const ExprNode& top = key.nodes[key.root];
  switch (key.type) {
    case kExprText:
      tag.keyType = 'C';
      // A length given in the spec wins over the expression's width, which lets a rebuild keep the
      // key length of the old file.
      tag.keyLength = spec.keyLength != 0 ? spec.keyLength : key.width;
      break;
    case kExprNumber:
      tag.keyType = 'N';
      tag.keyLength = ix.format == kIndexMdx ? 12 : 8;
      if (ix.format == kIndexNtx) {
        // Number keys of .NTX have a variable length: the spec's, else the expression's width,
        // else 10. In the other formats the length is fixed and the spec's is ignored.
        tag.keyLength = spec.keyLength != 0 ? spec.keyLength : (key.width != 0 ? key.width : 10);
        tag.decimals = top.field != nullptr ? top.field->decimals : 0;
      }
      break;
    case kExprDate:
      tag.keyType = 'D';
      tag.keyLength = 8;
      break;
    default:
      // Logical keys exist in the FoxPro formats alone, as a text of one byte.
      if (!IsFox(ix.format)) return kIndexNotCurrent;
      tag.keyType = 'C';
      tag.keyLength = 1;
      break;
  }
  // Catches a text expression without a known width too: with no length in the spec its key length
  // is 0.
  if (tag.keyLength == 0 || tag.keyLength > KeyLimit(ix.format)) return kIndexNotCurrent;
  // Text in .NDX compares as bytes, its numbers and dates as doubles; .MDX numbers compare as BCD
  // and its dates as doubles. All other tags keep the compare value they came with.
  if (ix.format == kIndexNdx || (ix.format == kIndexMdx && tag.keyType != 'C'))
    tag.compare = ix.format == kIndexMdx && tag.keyType == 'N' ? kCompareBcd
                  : tag.keyType == 'C'                          ? kCompareBytes
                                                                : kCompareDouble;
  tag.innerRecnos = (IsFox(ix.format) && ix.format != kIndexIdxStandard) || ix.format == kIndexNtx;
  tag.trailByte = tag.keyType == 'C' ? ' ' : 0;
  // Comes last because the capacity depends on the key length and the inner record numbers set
  // above.
  return SetIndexCapacity(ix, &tag) ? kIndexOk : kIndexNotCurrent;
}

// One tag's entries in the order of the sort.
struct Entries {
  uint8_t* keys = nullptr;
  uint32_t* recnos = nullptr;
  uint32_t* order = nullptr;
  uint32_t count = 0;
};

void FreeEntries(Entries& e) {
  EngineFree(e.keys);
  EngineFree(e.recnos);
  EngineFree(e.order);
  e = Entries{};
}

// The nodes of one level: their pages, and each one's last entry (its
// upper bound for the level above); in Clipper's trees the keys between
// them instead.
struct Level {
  uint32_t* pages = nullptr;
  uint8_t* keys = nullptr;
  uint32_t* recnos = nullptr;
  uint32_t count = 0;
};

// The 8 extra bytes keep a request from being empty at capacity 0. After a failure some arrays may
// be set, so the caller runs FreeLevel in either case.
bool AllocLevel(const IndexTag& tag, uint32_t capacity, Level* level) {
  level->pages = static_cast<uint32_t*>(EngineAlloc(size_t{capacity} * 4 + 8));
  level->keys = static_cast<uint8_t*>(EngineAlloc(size_t{capacity} * tag.keyLength + 8));
  level->recnos = static_cast<uint32_t*>(EngineAlloc(size_t{capacity} * 4 + 8));
  level->count = 0;
  return level->pages != nullptr && level->keys != nullptr && level->recnos != nullptr;
}

void FreeLevel(Level& level) {
  EngineFree(level.pages);
  EngineFree(level.keys);
  EngineFree(level.recnos);
  level = Level{};
}

// Does not check for room: the caller keeps n.count below the node's capacity. child is 0 in
// leaves.
void Append(const IndexTag& t, IndexNode& n, const uint8_t* key, uint32_t recno, uint32_t child) {
  std::memcpy(NodeKey(n, t, n.count), key, t.keyLength);
  n.recnos[n.count] = recno;
  n.children[n.count] = child;
  ++n.count;
}

// The key is copied, so it may point into a node that is about to be reused. Callers that do not
// know the page yet pass 0 and fill it in after Put.
void Note(const IndexTag& t, Level& level, uint32_t page, const uint8_t* key, uint32_t recno) {
  level.pages[level.count] = page;
  std::memcpy(level.keys + size_t{level.count} * t.keyLength, key, t.keyLength);
  level.recnos[level.count] = recno;
  ++level.count;
}


// Writes the nodes of a level left to right; each is held until the next
// one has its page, so that FoxPro's sibling links name both neighbours.
struct LevelWriter {
  IndexFile& ix;
  const IndexTag& tag;
  IndexNode held;
  bool holding = false;
  int code = kIndexOk;

  // Gives node its page and links, and writes the one held before it.
  void Put(IndexNode& node) {
    if (code != kIndexOk) return;
    // The page is allocated before the held node is written, since held.right must name it. Pages
    // of a level thus get their places from left to right.
    if (!AllocateIndexPage(ix, &node.page)) {
      code = kIndexIoError;
      return;
    }
    node.left = kNoPage;
    node.right = kNoPage;
    if (holding) {
      if (ix.shape == kTreeUpperKeys) {
        held.right = node.page;
        node.left = held.page;
      }
      code = WriteIndexNode(ix, tag, held);
    }
    // The swap hands the caller the buffers of the node just written, with its old contents, so
    // count, leaf and lastChild have to be set again for the next node. After a successful Put,
    // held is the node just given, and held.page is its page.
    std::swap(held, node);
    holding = true;
  }
  // Ends a level by writing its last node, whose right link stays kNoPage. Clearing holding keeps
  // the first node of the next level from being linked to this one, so one writer serves all
  // levels.
  void Finish() {
    if (code == kIndexOk && holding) code = WriteIndexNode(ix, tag, held);
    holding = false;
  }
};

// How many of total items the g-th of groups groups takes, spread evenly.
uint32_t Share(uint32_t total, uint32_t groups, uint32_t g) {
  return total / groups + (g < total % groups ? 1 : 0);
}

// Builds the trees in which every entry stands in a leaf and inner nodes repeat the upper bounds
// of their children. Each pass of the inner loop turns level into the shorter level above it.
int BuildLeafTree(IndexFile& ix, IndexTag& tag, const Entries& e, uint32_t lastRecord) {
  IndexNode node, spare;
  Level level, upper;
  int code = kIndexNoMemory;
  const uint32_t most = e.count / 2 + 2;
  if (AllocIndexNode(tag, &node) && AllocIndexNode(tag, &spare) && AllocLevel(tag, most, &level) &&
      AllocLevel(tag, most, &upper)) {
    code = kIndexOk;
    // The writer holds the spare node from here on; it is freed as the
    // writer's, never as spare.
    LevelWriter writer{ix, tag, spare};
    spare = IndexNode{};
    // Leaves three quarters as full as their pages take, so that the
    // changes after a rebuild do not split every one.
    // A compact leaf is filled by the bytes its entries take, measured
    // with the word size of the table's last record (no smaller than the
    // leaf's own); the others hold leafMax entries. Each leaf is checked
    // once.
    const bool compact = ix.format == kIndexCdx || ix.format == kIndexIdxCompact;
    const uint32_t wordBytes = CompactLeafWordBytes(tag, lastRecord);
    uint32_t i = 0;
    // The body runs at least once, so a tag without entries still gets one empty leaf as its root.
    do {
      node.count = 0;
      node.leaf = 1;
      const uint32_t start = i;
      uint32_t used = 0;
      while (i < e.count && node.count < tag.leafMax) {
        const uint32_t at = e.order[i];
        const uint8_t* key = e.keys + size_t{at} * tag.keyLength;
        if (compact) {
          // An entry's size is measured against the key before it, and the first in a leaf has
          // none. An entry that goes past the room is not appended and opens the next leaf.
          used += CompactLeafEntryBytes(tag, node.count > 0 ? NodeKey(node, tag, node.count - 1) : nullptr, key, wordBytes);
          if (used > kCompactLeafRoom) break;
        }
        Append(tag, node, key, e.recnos[at], 0);
        ++i;
      }
      // Entries are left but not even one went into an empty leaf. Without this stop the loop
      // would never move on.
      if (node.count == 0 && e.count > 0) {
        code = kIndexNotCurrent;
        break;
      }
      // Applies only when more entries follow, so the last leaf stays as filled. With 100 entries
      // taken, 75 stay and i goes back to start + 75, so that the next leaf begins with the 25
      // given up. Leaves of three or fewer are not cut.
      if (i < e.count && node.count > 3) {
        node.count = static_cast<uint16_t>(node.count * 3 / 4);
        i = start + node.count;
      }
      while (node.count > 1 && !IndexNodeFits(ix, tag, node)) --node.count, i = start + node.count;
      // The bound is noted before Put, because Put swaps the node's buffers away. The page is
      // known only afterwards and goes into the same slot two steps below.
      if (node.count > 0)
        Note(tag, level, 0, NodeKey(node, tag, node.count - 1), node.recnos[node.count - 1]);
      else
        Note(tag, level, 0, NodeKey(node, tag, 0), 0);
      writer.Put(node);
      level.pages[level.count - 1] = writer.held.page;
    } while (writer.code == kIndexOk && i < e.count);
    writer.Finish();
    if (code == kIndexOk) code = writer.code;
    // Inner levels until one page holds them all.
    while (code == kIndexOk && level.count > 1) {
      // Counted in children, not keys: a node with an extra child takes one more than its keys.
      // With innerMax 20 that is 21, of which perNode is 15; 31 children then need (31 + 14) / 15
      // = 3 nodes, taking 11, 10 and 10.
      const uint32_t full = ix.shape == kTreeUpperKeys ? tag.innerMax : tag.innerMax + 1u;
      const uint32_t perNode = full > 4 ? full * 3 / 4 : full;
      const uint32_t groups = (level.count + perNode - 1) / perNode;
      upper.count = 0;
      uint32_t child = 0;
      for (uint32_t g = 0; g < groups && writer.code == kIndexOk; ++g) {
        const uint32_t take = Share(level.count, groups, g);
        node.count = 0;
        node.leaf = 0;
        node.lastChild = 0;
        for (uint32_t k = 0; k < take; ++k, ++child) {
          const uint8_t* key = level.keys + size_t{child} * tag.keyLength;
          // The last child of such a node has no key of its own: 11 children make 10 keys and
          // lastChild. Record numbers go into inner nodes for kTreeUpperKeys only.
          if (ix.shape == kTreeExtraChild && k + 1 == take) node.lastChild = level.pages[child];
          else Append(tag, node, key, ix.shape == kTreeUpperKeys ? level.recnos[child] : 0, level.pages[child]);
        }
        // The bound of the whole node is that of its last child. It has to be passed up even where
        // the node itself does not store it, since the parent needs it as a key.
        const uint32_t last = child - 1;
        Note(tag, upper, 0, level.keys + size_t{last} * tag.keyLength, level.recnos[last]);
        writer.Put(node);
        upper.pages[upper.count - 1] = writer.held.page;
      }
      writer.Finish();
      code = writer.code;
      // The finished level becomes the input for the next round, and the old arrays are reused.
      // They are large enough because an upper level is shorter than the one below.
      std::swap(level, upper);
    }
    if (code == kIndexOk) tag.root = level.pages[0];
    FreeIndexNode(&writer.held);
  }
  FreeIndexNode(&node);
  FreeIndexNode(&spare);
  FreeLevel(level);
  FreeLevel(upper);
  return code;
}

// Clipper's tree: leaves of even size with one key between each two, the
// same again for every level above.
int BuildBalancedTree(IndexFile& ix, IndexTag& tag, const Entries& e) {
  IndexNode node, spare;
  Level children, seps, nextChildren, nextSeps;
  const uint32_t full = tag.innerMax;
  const uint32_t most = e.count / 2 + 2;
  int code = kIndexNoMemory;
  if (AllocIndexNode(tag, &node) && AllocIndexNode(tag, &spare) && AllocLevel(tag, most, &children) &&
      AllocLevel(tag, most, &seps) && AllocLevel(tag, most, &nextChildren) && AllocLevel(tag, most, &nextSeps)) {
    // The writer holds the spare node from here on; it is freed as the
    // writer's, never as spare.
    LevelWriter writer{ix, tag, spare};
    spare = IndexNode{};
    // Three quarters full here as well.
    const uint32_t m = full > 4 ? full * 3 / 4 : full;
    // A leaf of m entries plus the separator after it uses m + 1, and the last leaf has no
    // separator. With m 15 and 100 entries that gives 116 / 16 = 7 leaves and 6 separators,
    // leaving 94 entries shared as three leaves of 14 and four of 13.
    const uint32_t leaves = e.count <= m ? 1 : (e.count + 1 + m) / (m + 1);
    const uint32_t inLeaves = e.count - (leaves - 1);
    uint32_t i = 0;
    for (uint32_t g = 0; g < leaves && writer.code == kIndexOk; ++g) {
      node.count = 0;
      node.leaf = 1;
      node.lastChild = 0;
      for (uint32_t k = Share(inLeaves, leaves, g); k > 0; --k, ++i)
        Append(tag, node, e.keys + size_t{e.order[i]} * tag.keyLength, e.recnos[e.order[i]], 0);
      writer.Put(node);
      // Only the pages of children are read later; the key is passed because Note copies one.
      Note(tag, children, writer.held.page, NodeKey(writer.held, tag, 0), 0);
      if (g + 1 < leaves) {
        // The entry after a leaf is taken out of the run and goes up as a separator, so the next
        // leaf starts one further on.
        Note(tag, seps, 0, e.keys + size_t{e.order[i]} * tag.keyLength, e.recnos[e.order[i]]);
        ++i;
      }
    }
    writer.Finish();
    code = writer.code;
    while (code == kIndexOk && children.count > 1) {
      // A node takes up to m + 1 children with m keys between them. With m 15, 40 children need 55
      // / 16 = 3 nodes of 14, 13 and 13.
      const uint32_t groups = (children.count + m) / (m + 1);
      nextChildren.count = nextSeps.count = 0;
      uint32_t c = 0, s = 0;
      for (uint32_t g = 0; g < groups && writer.code == kIndexOk; ++g) {
        node.count = 0;
        node.leaf = 0;
        const uint32_t take = Share(children.count, groups, g);
        for (uint32_t k = 0; k < take; ++k, ++c) {
          if (k + 1 == take) {
            node.lastChild = children.pages[c];
          } else {
            // The key goes in with the child to its left; the last child of the node follows
            // without a key.
            Append(tag, node, seps.keys + size_t{s} * tag.keyLength, seps.recnos[s], children.pages[c]);
            ++s;
          }
        }
        writer.Put(node);
        Note(tag, nextChildren, writer.held.page, seps.keys, 0);
        // The separator between two nodes belongs to neither and moves up a level. In the example
        // above 37 of the 39 separators stay in the three nodes and 2 go up.
        if (g + 1 < groups) {
          Note(tag, nextSeps, 0, seps.keys + size_t{s} * tag.keyLength, seps.recnos[s]);
          ++s;
        }
      }
      writer.Finish();
      code = writer.code;
      // Both pairs are swapped together, which keeps the separators matched to their children.
      std::swap(children, nextChildren);
      std::swap(seps, nextSeps);
    }
    if (code == kIndexOk) tag.root = children.pages[0];
    FreeIndexNode(&writer.held);
  }
  FreeIndexNode(&node);
  FreeIndexNode(&spare);
  FreeLevel(children);
  FreeLevel(seps);
  FreeLevel(nextChildren);
  FreeLevel(nextSeps);
  return code;
}

// Every record's key for each tag, sorted; unique tags keep the first
// record of each key.
int Collect(const IndexFile& ix, DbfTable& table, Entries* entries) {
  const uint32_t records = table.header.recordCount;
  for (uint32_t t = 0; t < ix.tagCount; ++t) {
    Entries& e = entries[t];
    const uint32_t length = ix.tags[t].keyLength;
    e.keys = static_cast<uint8_t*>(EngineAlloc(size_t{records} * length + 8));
    e.recnos = static_cast<uint32_t*>(EngineAlloc(size_t{records} * 4 + 8));
    e.order = static_cast<uint32_t*>(EngineAlloc(size_t{records} * 4 + 8));
    if (e.keys == nullptr || e.recnos == nullptr || e.order == nullptr) return kIndexNoMemory;
  }
  for (uint32_t n = 1; n <= records; ++n) {
    if (ReadRecord(table, n) != kRecordOk) return kIndexIoError;
    for (uint32_t t = 0; t < ix.tagCount; ++t) {
      Entries& e = entries[t];
      bool included = false;
      // The key is built straight into the next free slot. When the record is not included, count
      // stays and the next record's key overwrites it.
      const int code = IndexRecordKey(ix, ix.tags[t], table, table.recordBuffer, n,
                                      e.keys + size_t{e.count} * ix.tags[t].keyLength, &included);
      if (code != kIndexOk) return code;
      if (!included) continue;
      e.recnos[e.count] = n;
      e.order[e.count] = e.count;
      ++e.count;
    }
  }
  for (uint32_t t = 0; t < ix.tagCount; ++t) {
    Entries& e = entries[t];
    const IndexTag& tag = ix.tags[t];
    const size_t length = tag.keyLength;
    // std::sort does not keep the order of equal elements, so equal keys are ordered by record
    // number explicitly. The unique step below relies on this to find the lowest record of a key
    // first.
    std::sort(e.order, e.order + e.count, [&](uint32_t a, uint32_t b) {
      const int c = CompareIndexKeys(tag, e.keys + a * length, e.keys + b * length);
      return c != 0 ? c < 0 : e.recnos[a] < e.recnos[b];
    });
    if (!tag.unique || e.count == 0) continue;
    // Closes up order in place. Sorted entries A/1, A/4, B/2 become A/1, B/2 with count 2; the
    // dropped key stays in its slot, but order no longer reaches it.
    uint32_t kept = 1;
    for (uint32_t i = 1; i < e.count; ++i)
      if (CompareIndexKeys(tag, e.keys + e.order[kept - 1] * length, e.keys + e.order[i] * length) != 0)
        e.order[kept++] = e.order[i];
    e.count = kept;
  }
  return kIndexOk;
}

int WriteAt(IndexFile& ix, uint64_t at, const uint8_t* bytes, uint32_t size) {
  return WriteAllAt(ix.file, at, bytes, size) ? kIndexOk : kIndexIoError;
}

// The headers, once every root is known.
int WriteHeaders(IndexFile& ix) {
  uint8_t header[2048];
  uint8_t leaf[512];
  // Counted in blocks of 512 bytes for every format and rounded up: a length of 2049 gives 5.
  const uint32_t pages = static_cast<uint32_t>((ix.length + 511) / 512);
  int code = kIndexOk;
  switch (ix.format) {
    case kIndexCdx:
      if (!EncodeCdxDirectory(ix, 1024, header, leaf)) return kIndexNotCurrent;
      code = WriteAt(ix, 0, header, 1024);
      if (code == kIndexOk) code = WriteAt(ix, 1024, leaf, 512);
      for (uint32_t t = 0; code == kIndexOk && t < ix.tagCount; ++t) {
        EncodeFoxTagHeader(ix, ix.tags[t], header);
        code = WriteAt(ix, ix.tags[t].header, header, 1024);
      }
      return code;
    case kIndexIdxCompact:
    case kIndexIdxStandard:
      EncodeFoxTagHeader(ix, ix.tags[0], header);
      return WriteAt(ix, 0, header, ix.format == kIndexIdxCompact ? 1024 : 512);
    case kIndexNdx:
      EncodeNdxHeader(ix, pages, header);
      return WriteAt(ix, 0, header, 512);
    case kIndexNtx:
      EncodeNtxHeader(ix, ix.tags[0], header);
      return WriteAt(ix, 0, header, 1024);
    default:
      EncodeMdxFileHeader(ix, pages, header);
      code = WriteAt(ix, 0, header, 2048);
      for (uint32_t t = 0; code == kIndexOk && t < ix.tagCount; ++t) {
        EncodeMdxTagHeader(ix, ix.tags[t], pages, header);
        code = WriteAt(ix, ix.tags[t].header, header, 512);
      }
      return code;
  }
}

// The bytes kept free at the start of the file before the first page is allocated. They must match
// what WriteHeaders puts there: for .CDX 1024 bytes of header and 512 of directory leaf, together
// 1536.
uint32_t HeaderRoom(uint8_t format) {
  switch (format) {
    case kIndexCdx: return 1536;
    case kIndexIdxStandard: case kIndexNdx: return 512;
    case kIndexMdx: return 2048;
    default: return 1024;
  }
}

int WriteFile(IndexFile& ix, DbfTable& table) {
  Entries entries[kIndexTagMax];
  int code = Collect(ix, table, entries);
  // Has to be set before the first AllocateIndexPage, so that the pages land behind the headers,
  // which are written last.
  ix.length = HeaderRoom(ix.format);
  for (uint32_t t = 0; code == kIndexOk && t < ix.tagCount; ++t) {
    IndexTag& tag = ix.tags[t];
    if (ix.format == kIndexCdx || ix.format == kIndexMdx) {
      // The tag's header before its pages.
      uint32_t page = 0;
      if (!AllocateIndexPage(ix, &page)) code = kIndexIoError;
      tag.header = page;
      // A .CDX tag header takes 1024 bytes, two pages of 512. tag.header is stored first, as this
      // call overwrites page.
      if (ix.format == kIndexCdx && !AllocateIndexPage(ix, &page)) code = kIndexIoError;
    }
    if (code != kIndexOk) break;
    code = ix.shape == kTreeBalanced ? BuildBalancedTree(ix, tag, entries[t]) : BuildLeafTree(ix, tag, entries[t], table.header.recordCount);
  }
  for (Entries& e : entries) FreeEntries(e);
  return code == kIndexOk ? WriteHeaders(ix) : code;
}

void FreeTags(IndexFile& ix) {
  if (ix.tags == nullptr) return;
  // Goes through all slots, not just tagCount, so slots that were never prepared must hold null
  // pointers. The tag's texts lie inside the tag and need no freeing.
  for (uint32_t i = 0; i < kIndexTagMax; ++i) {
    EngineFree(ix.tags[i].key);
    EngineFree(ix.tags[i].filter);
  }
  EngineFree(ix.tags);
  ix.tags = nullptr;
}

}  // namespace

int BuildIndexFile(const char* path, uint8_t format, DbfTable& table, const char* alias,
                   const IndexTagSpec* specs, uint16_t count, uint8_t structural, FileRewrite* deferred) {
  const bool multi = format == kIndexCdx || format == kIndexMdx;
  // The formats without several tags take exactly one.
  if (count == 0 || count > (format == kIndexMdx ? 47u : kIndexTagMax) || (!multi && count != 1))
    return kIndexNotCurrent;
  IndexFile ix;
  ix.format = format;
  ix.structural = structural;
  ix.building = 1;
  CopyText(ix.path, sizeof ix.path, path);
  SetShape(ix);
  ix.tags = static_cast<IndexTag*>(EngineAlloc(sizeof(IndexTag) * kIndexTagMax));
  if (ix.tags == nullptr) return kIndexNoMemory;
  ix.tagCount = count;
  int code = kIndexOk;
  // All tags are prepared before the rewrite begins, so an expression that does not fit ends the
  // call with no temporary file made.
  for (uint16_t i = 0; code == kIndexOk && i < count; ++i) code = PrepareTag(ix, ix.tags[i], table, alias, specs[i]);
  if (code == kIndexOk) {
    FileRewrite r{};
    code = RewriteBegin(r, path) == kRewriteDone ? kIndexOk : kIndexIoError;
    if (code == kIndexOk) {
      ix.file = r.file;
      code = WriteFile(ix, table);
      // deferred is set only when the file is complete. After a failed build the rewrite is ended
      // here even if deferred was given, and the build's own error is returned rather than the
      // commit's.
      if (deferred != nullptr && code == kIndexOk) *deferred = r;
      else if (RewriteCommit(r, code != kIndexOk) != kRewriteDone && code == kIndexOk) code = kIndexIoError;
    }
  }
  // The handle belongs to the rewrite, or to the caller through deferred; ix only borrowed it.
  ix.file = kNoFile;
  FreeTags(ix);
  return code;
}

namespace {

// The specs of tags (pointing into them): false when a key is not built.
bool SpecsOf(const IndexTag* tags, uint16_t count, IndexTagSpec* specs) {
  for (uint32_t i = 0; i < count; ++i) {
    const IndexTag& tag = tags[i];
    if (tag.key == nullptr) return false;
    specs[i] = IndexTagSpec{tag.name, tag.keyText, tag.forText, tag.unique, tag.descending, tag.keyLength};
  }
  return true;
}

}  // namespace

bool IndexFileRebuildable(const IndexFile& ix) {
  if (ix.readOnly || ix.file == kNoFile) return false;
  for (uint32_t t = 0; t < ix.tagCount; ++t) {
    const uint8_t stale = ix.tags[t].stale;
    // A tag marked kStaleUnique does not stand in the way, since a build picks the records of
    // unique keys afresh. Any other stale mark on one tag rules out the whole file.
    if (ix.tags[t].key == nullptr || (stale != kStaleNone && stale != kStaleUnique)) return false;
  }
  return true;
}

// ix is not closed here, so the specs may point straight into its tags while the new file is
// built.
int BuildIndexFileLike(const IndexFile& ix, DbfTable& table, const char* alias, FileRewrite* deferred) {
  IndexTagSpec specs[kIndexTagMax];
  if (!SpecsOf(ix.tags, ix.tagCount, specs)) return kIndexNotCurrent;
  return BuildIndexFile(ix.path, ix.format, table, alias, specs, ix.tagCount, ix.structural, deferred);
}

int RebuildIndexFile(IndexFile& ix, DbfTable& table, const char* alias) {
  IndexTagSpec specs[kIndexTagMax];
  // Run first as a check: a tag without a built key ends the call while ix is still open and
  // unchanged.
  if (!SpecsOf(ix.tags, ix.tagCount, specs)) return kIndexNotCurrent;
  // The specs point into the tags: they are copied before the file closes.
  IndexTag* saved = static_cast<IndexTag*>(EngineAlloc(sizeof(IndexTag) * ix.tagCount));
  if (saved == nullptr) return kIndexNoMemory;
  // A plain byte copy: its key and filter pointers are still those of ix and must not be used or
  // freed through saved once ix is closed. Only the texts are read from it, so freeing the array
  // is enough.
  std::memcpy(saved, ix.tags, sizeof(IndexTag) * ix.tagCount);
  SpecsOf(saved, ix.tagCount, specs);
  char path[sizeof ix.path];
  std::memcpy(path, ix.path, sizeof path);
  const uint8_t format = ix.format, structural = ix.structural;
  const uint16_t count = ix.tagCount;
  CloseIndexFile(ix);
  int code = BuildIndexFile(path, format, table, alias, specs, count, structural);
  EngineFree(saved);
  // Runs after a failed build as well, so that ix is opened again on whatever file stands under
  // the path. The build's error takes precedence over the result of reopening.
  const int reopened = OpenIndexFile(ix, path, table, alias, 0);
  ix.structural = structural;
  return code != kIndexOk ? code : reopened;
}
