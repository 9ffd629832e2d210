// Entries into and out of a tag's pages, and the two steps of a record's
// change. Inserting descends to the leaf the entry belongs in; a page that
// no longer fits is split in two (the upper half to a new page), and its
// parent takes the new page: the last key of each half in FoxPro's pages, a
// separating key in dBase's, the middle key itself in Clipper's, where a key
// moved up leaves the leaf. A split root gets a new root above it. Removing
// takes the entry out of its page; a leaf left empty is taken out of its
// parent (FoxPro, dBase; Clipper's trees keep an empty leaf), an inner page
// left with one child gives its place to that child, and a key of an inner
// Clipper page is replaced by the key before it, taken from below.
//
// Invariants of this writer (the crash tests cite them):
//  I1. Nothing is written unless every tag of the file can be kept current
//      and the file is open for writing.
//  I2. A record's new key goes in before its record is written and the old
//      one comes out after (IndexAddKeys, IndexDropKeys): at every cut-off
//      the record is found under the key its current bytes give; at most
//      its old entry stands beside it until the next change.
//  I3. A new page goes at or past the end of the file, never over a page in
//      use, and is complete before any page refers to it; the page count
//      in the header is raised before new pages are written.
//  I4. A split writes the new upper half first, then the parent that
//      refers to it, then the old page cut to its lower half: until that
//      last write the old page still holds every key it held.
//  I5. A key leaves with one write (its page, or the parent that drops an
//      emptied page); a key moved up in place of a removed one is written
//      above before it is taken from below. Separators only rise before
//      the key that needs them is written.
//  I6. The root pointer changes only to a page completely written, or to
//      the one child of a root that holds no key of its own.
//  I7. The writes of one change reach the disk in the order I3-I6 give
//      them (each after the first waits for a flush of the ones before), and
//      the new entries are flushed before the record is written, the record
//      before its old entries go (I2). A page lands whole where it is one
//      512-byte block (.CDX, .IDX, .NDX); the two-block pages of .NTX and
//      .MDX rely on the disk writing a page's blocks in order.
#include "engine/index_write.h"

#include <cstring>
#include <utility>

#include "engine/index_cursor.h"
#include "engine/index_formats.h"
#include "engine/index_keys.h"

namespace {

void SetChildAt(const IndexFile& ix, IndexNode& n, uint32_t i, uint32_t page) {
  if (ix.shape != kTreeUpperKeys && i == n.count) n.lastChild = page;
  else n.children[i] = page;
}

void PutEntry(const IndexTag& t, IndexNode& n, uint32_t i, const uint8_t* key, uint32_t recno, uint32_t child) {
  std::memcpy(NodeKey(n, t, i), key, t.keyLength);
  n.recnos[i] = recno;
  n.children[i] = child;
}

void InsertAt(const IndexTag& t, IndexNode& n, uint32_t j, const uint8_t* key, uint32_t recno, uint32_t child) {
  const uint32_t tail = n.count - j;
  std::memmove(NodeKey(n, t, j + 1), NodeKey(n, t, j), size_t{tail} * t.keyLength);
  std::memmove(n.recnos + j + 1, n.recnos + j, tail * sizeof(uint32_t));
  std::memmove(n.children + j + 1, n.children + j, tail * sizeof(uint32_t));
  PutEntry(t, n, j, key, recno, child);
  ++n.count;
}

void RemoveAt(const IndexTag& t, IndexNode& n, uint32_t j) {
  const uint32_t tail = n.count - j - 1;
  std::memmove(NodeKey(n, t, j), NodeKey(n, t, j + 1), size_t{tail} * t.keyLength);
  std::memmove(n.recnos + j, n.recnos + j + 1, tail * sizeof(uint32_t));
  std::memmove(n.children + j, n.children + j + 1, tail * sizeof(uint32_t));
  --n.count;
}

// Entries [from, to) of source as the whole of target.
void Take(const IndexTag& t, const IndexNode& source, uint32_t from, uint32_t to, IndexNode& target) {
  target.count = static_cast<uint16_t>(to - from);
  std::memcpy(target.keys, NodeKey(source, t, from), size_t{to - from} * t.keyLength);
  std::memcpy(target.recnos, source.recnos + from, (to - from) * sizeof(uint32_t));
  std::memcpy(target.children, source.children + from, (to - from) * sizeof(uint32_t));
}

// A page for a new node at or past the end of the file (I3).

// The pages from the root down to a leaf, with the child taken at each.
struct Path {
  IndexFile& ix;
  IndexTag& tag;
  IndexNode nodes[kIndexDepthMax];
  uint16_t pos[kIndexDepthMax] = {};
  uint8_t raised[kIndexDepthMax] = {};
  uint32_t depth = 0;

  Path(IndexFile& file, IndexTag& t) : ix(file), tag(t) {}
  ~Path() {
    for (IndexNode& n : nodes) FreeIndexNode(&n);
  }
  int Load(uint32_t level, uint32_t offset) {
    if (level >= kIndexDepthMax) return kIndexTooDeep;
    if (nodes[level].capacity == 0 && !AllocIndexNode(tag, &nodes[level])) return kIndexNoMemory;
    return ReadIndexNode(ix, tag, offset, &nodes[level]);
  }
  int Write(const IndexNode& n) { return WriteIndexNode(ix, tag, n); }
};

int WriteNeighbour(IndexFile& ix, const IndexTag& tag, uint32_t page, bool setLeft, uint32_t link) {
  if (page == kNoPage || page == 0) return kIndexOk;
  IndexNode n;
  if (!AllocIndexNode(tag, &n)) return kIndexNoMemory;
  int code = ReadIndexNode(ix, tag, page, &n);
  if (code == kIndexOk) {
    if (setLeft) n.left = link;
    else n.right = link;
    code = WriteIndexNode(ix, tag, n);
  }
  FreeIndexNode(&n);
  return code;
}

// Raises the page count the header gives past the pages a split chain of
// the path may add (I3); the exact count follows at the end.
int ReserveCount(IndexFile& ix, uint32_t depth) {
  const uint64_t length = ix.length;
  ix.length += uint64_t{depth + 2} * ix.pageSize + 512;
  const int code = WriteIndexPageCount(ix);
  ix.length = length;
  return code;
}

// Splits n at h into n (lower part) and r (upper part), with the key that
// goes up to the parent in *up. False when either part does not fit.
bool SplitAt(const IndexFile& ix, const IndexTag& t, const IndexNode& n, uint32_t h, IndexNode& lower,
             IndexNode& upper, const uint8_t** upKey, uint32_t* upRecno) {
  lower.leaf = upper.leaf = n.leaf;
  lower.page = n.page;
  lower.left = n.left;
  lower.right = n.right;
  upper.lastChild = lower.lastChild = 0;
  const bool promotes = ix.shape == kTreeBalanced || (ix.shape == kTreeExtraChild && !n.leaf);
  if (promotes) {
    Take(t, n, 0, h, lower);
    Take(t, n, h + 1, n.count, upper);
    lower.lastChild = n.leaf ? 0 : n.children[h];
    upper.lastChild = n.lastChild;
    *upKey = NodeKey(n, t, h);
    *upRecno = n.recnos[h];
  } else {
    Take(t, n, 0, h, lower);
    Take(t, n, h, n.count, upper);
    *upKey = NodeKey(n, t, h - 1);
    *upRecno = n.recnos[h - 1];
  }
  return lower.count > 0 && upper.count > 0 && IndexNodeFits(ix, t, lower) &&
         IndexNodeFits(ix, t, upper);
}

// After an entry went into the path's leaf: writes it, splitting upwards as
// far as pages overflow (I3, I4, I6).
int Settle(Path& p) {
  IndexFile& ix = p.ix;
  IndexTag& t = p.tag;
  // Separators that rose on the way down go first (I5).
  for (uint32_t l = 0; l + 1 < p.depth; ++l)
    if (p.raised[l]) {
      const int code = p.Write(p.nodes[l]);
      if (code != kIndexOk) return code;
    }
  IndexNode lower, upper, root;
  const bool allocated = AllocIndexNode(t, &lower) && AllocIndexNode(t, &upper) && AllocIndexNode(t, &root);
  if (!allocated) {
    FreeIndexNode(&lower);
    FreeIndexNode(&upper);
    FreeIndexNode(&root);
    return kIndexNoMemory;
  }
  uint8_t pending[kIndexDepthMax] = {};
  uint32_t oldRight[kIndexDepthMax], newRight[kIndexDepthMax];
  for (uint32_t& r : oldRight) r = kNoPage;
  bool reserved = false;
  int code = kIndexOk;
  uint8_t upKey[kIndexKeyMax];
  int level = static_cast<int>(p.depth) - 1;
  for (;;) {
    IndexNode& n = p.nodes[level];
    if (IndexNodeFits(ix, t, n)) {
      code = p.Write(n);
      break;
    }
    if (!reserved) {
      code = ReserveCount(ix, p.depth);
      if (code != kIndexOk) break;
      reserved = true;
    }
    // The split point: the middle, or the nearest one where both halves fit.
    const uint8_t* key = nullptr;
    uint32_t recno = 0;
    bool split = false;
    const int middle = n.count / 2;
    for (int step = 0; !split && step <= n.count; ++step) {
      const int h = middle + ((step & 1) != 0 ? -(step + 1) / 2 : step / 2);
      if (h >= 1 && h < n.count) split = SplitAt(ix, t, n, static_cast<uint32_t>(h), lower, upper, &key, &recno);
    }
    if (!split || !AllocateIndexPage(ix, &upper.page)) {
      code = kIndexBadFile;
      break;
    }
    std::memcpy(upKey, key, t.keyLength);
    if (ix.shape == kTreeUpperKeys) {
      upper.left = n.page;
      upper.right = n.right;
      lower.right = upper.page;
      oldRight[level] = n.right;
      newRight[level] = upper.page;
    }
    code = p.Write(upper);
    if (code != kIndexOk) break;
    // The old page becomes its lower half in memory; it is written once its
    // parent refers to the upper half.
    std::swap(n.keys, lower.keys);
    std::swap(n.recnos, lower.recnos);
    std::swap(n.children, lower.children);
    n.count = lower.count;
    n.lastChild = lower.lastChild;
    n.right = lower.right;
    pending[level] = 1;
    if (level == 0) {
      // A new root above the two halves.
      if (!AllocateIndexPage(ix, &root.page)) {
        code = kIndexBadFile;
        break;
      }
      root.leaf = 0;
      root.left = root.right = kNoPage;
      root.count = 0;
      if (ix.shape == kTreeUpperKeys) {
        InsertAt(t, root, 0, NodeKey(n, t, n.count - 1), n.recnos[n.count - 1], n.page);
        InsertAt(t, root, 1, NodeKey(upper, t, upper.count - 1), upper.recnos[upper.count - 1], upper.page);
      } else {
        InsertAt(t, root, 0, upKey, ix.shape == kTreeBalanced ? recno : 0, n.page);
        root.lastChild = upper.page;
      }
      code = p.Write(root);
      if (code != kIndexOk) break;
      t.root = root.page;
      code = WriteIndexRoot(ix, t);
      break;
    }
    IndexNode& parent = p.nodes[level - 1];
    const uint32_t c = p.pos[level - 1];
    if (parent.count >= parent.capacity) {
      code = kIndexBadFile;  // a page fuller than its format allows
      break;
    }
    if (ix.shape == kTreeUpperKeys) {
      // The old entry keeps its bound for the upper half; the lower half's
      // bound is its own last entry.
      InsertAt(t, parent, c + 1, NodeKey(parent, t, c), parent.recnos[c], upper.page);
      PutEntry(t, parent, c, NodeKey(n, t, n.count - 1), n.recnos[n.count - 1], n.page);
    } else {
      InsertAt(t, parent, c, upKey, ix.shape == kTreeBalanced ? recno : 0, n.page);
      SetChildAt(ix, parent, c + 1, upper.page);
    }
    --level;
  }
  // The lower halves, from the top down (I4).
  for (uint32_t l = 0; code == kIndexOk && l < p.depth; ++l)
    if (pending[l]) code = p.Write(p.nodes[l]);
  for (uint32_t l = 0; code == kIndexOk && l < p.depth; ++l)
    if (oldRight[l] != kNoPage) code = WriteNeighbour(ix, t, oldRight[l], true, newRight[l]);
  if (code == kIndexOk && reserved) code = WriteIndexPageCount(ix);
  FreeIndexNode(&lower);
  FreeIndexNode(&upper);
  FreeIndexNode(&root);
  return code;
}

// An inner page left without keys gives its place to its one child (I6).
int Redirect(IndexFile& ix, IndexTag& t, IndexCursor& c, uint32_t level) {
  const uint32_t only = c.nodes[level].lastChild;
  if (level == 0) {
    t.root = only;
    return WriteIndexRoot(ix, t);
  }
  IndexNode& parent = c.nodes[level - 1];
  SetChildAt(ix, parent, c.pos[level - 1], only);
  return WriteIndexNode(ix, t, parent);
}

int Unlink(IndexFile& ix, const IndexTag& t, const IndexNode& gone) {
  if (ix.shape != kTreeUpperKeys) return kIndexOk;
  int code = WriteNeighbour(ix, t, gone.left, false, gone.right);
  if (code == kIndexOk) code = WriteNeighbour(ix, t, gone.right, true, gone.left);
  return code;
}

int RemoveFromLeafTree(IndexFile& ix, IndexTag& t, IndexCursor& c) {
  const uint32_t leafLevel = c.depth - 1u;
  IndexNode& leaf = c.nodes[leafLevel];
  RemoveAt(t, leaf, c.pos[leafLevel]);
  if (leaf.count > 0 || leafLevel == 0) return WriteIndexNode(ix, t, leaf);
  // The emptied leaf leaves its parent; so does every page emptied by that.
  int level = static_cast<int>(leafLevel) - 1;
  uint32_t gone = leafLevel;
  int code = kIndexOk;
  for (;;) {
    IndexNode& parent = c.nodes[level];
    const uint32_t i = c.pos[level];
    if (ix.shape == kTreeUpperKeys) {
      RemoveAt(t, parent, i);
      if (parent.count == 0 && level > 0) {
        code = Unlink(ix, t, c.nodes[gone]);
        if (code != kIndexOk) return code;
        gone = static_cast<uint32_t>(level--);
        continue;
      }
      if (parent.count == 0) parent.leaf = 1;  // the tree is empty now
      code = WriteIndexNode(ix, t, parent);
    } else {
      if (i < parent.count) {
        RemoveAt(t, parent, i);
      } else {
        parent.lastChild = parent.children[parent.count - 1];
        RemoveAt(t, parent, parent.count - 1);
      }
      code = parent.count == 0 ? Redirect(ix, t, c, level) : WriteIndexNode(ix, t, parent);
    }
    break;
  }
  if (code == kIndexOk) code = Unlink(ix, t, c.nodes[gone]);
  return code;
}

// Clipper's trees: a key of a leaf leaves it; a key of an inner page is
// replaced by the last key of the subtree left of it (I5).
int RemoveFromBalancedTree(IndexFile& ix, IndexTag& t, IndexCursor& c) {
  const uint32_t a = c.at;
  IndexNode& node = c.nodes[a];
  const uint32_t p = c.pos[a];
  if (node.leaf) {
    RemoveAt(t, node, p);
    return WriteIndexNode(ix, t, node);
  }
  // The right edge of the subtree left of the key.
  uint32_t offset = node.children[p];
  uint32_t level = a + 1;
  int found = -1;
  for (;; ++level) {
    if (level >= kIndexDepthMax) return kIndexTooDeep;
    if (c.nodes[level].capacity == 0 && !AllocIndexNode(t, &c.nodes[level])) return kIndexNoMemory;
    c.cached[level] = 0;
    const int code = ReadIndexNode(ix, t, offset, &c.nodes[level]);
    if (code != kIndexOk) return code;
    IndexNode& n = c.nodes[level];
    if (n.count > 0) found = static_cast<int>(level);
    if (n.leaf) break;
    c.pos[level] = n.count;
    offset = n.lastChild;
  }
  c.pos[a] = static_cast<uint16_t>(p);
  if (found < 0) {
    // Nothing left of the key: it goes with its empty left subtree.
    RemoveAt(t, node, p);
    return node.count == 0 ? Redirect(ix, t, c, a) : WriteIndexNode(ix, t, node);
  }
  IndexNode& below = c.nodes[found];
  const uint32_t last = below.count - 1u;
  PutEntry(t, node, p, NodeKey(below, t, last), below.recnos[last], node.children[p]);
  int code = WriteIndexNode(ix, t, node);
  if (code != kIndexOk) return code;
  if (below.leaf) {
    RemoveAt(t, below, last);
    return WriteIndexNode(ix, t, below);
  }
  // An inner key whose right subtree is empty: its left child takes its place.
  below.lastChild = below.children[last];
  RemoveAt(t, below, last);
  return below.count == 0 ? Redirect(ix, t, c, static_cast<uint32_t>(found)) : WriteIndexNode(ix, t, below);
}

}  // namespace

int IndexInsertEntry(IndexFile& ix, uint16_t tagIndex, const uint8_t* key, uint32_t recno) {
  IndexTag& t = ix.tags[tagIndex];
  if (ix.readOnly) return kIndexReadOnly;
  Path p(ix, t);
  uint32_t offset = t.root;
  ++ix.generation;
  for (uint32_t level = 0;; ++level) {
    const int code = p.Load(level, offset);
    if (code != kIndexOk) return code;
    IndexNode& n = p.nodes[level];
    p.depth = level + 1;
    if (n.leaf) {
      uint32_t j = 0;
      while (j < n.count && CompareIndexEntries(t, NodeKey(n, t, j), n.recnos[j], key, recno) <= 0) ++j;
      if (n.count >= n.capacity) return kIndexBadFile;  // a leaf fuller than its format allows
      InsertAt(t, n, j, key, recno, 0);
      return Settle(p);
    }
    if (ChildCount(ix, n) == 0) return kIndexBadFile;
    uint32_t i = 0;
    const int chosen = ChooseIndexChild(ix, t, n, key, recno, &i);
    if (chosen != kIndexOk) return chosen;
    if (ix.shape == kTreeUpperKeys && i + 1 == n.count &&
        (t.innerRecnos ? CompareIndexEntries(t, NodeKey(n, t, i), n.recnos[i], key, recno)
                       : CompareIndexKeys(t, NodeKey(n, t, i), key)) < 0) {
      // Past every bound: the last one rises to the new entry (I5).
      std::memcpy(NodeKey(n, t, i), key, t.keyLength);
      n.recnos[i] = recno;
      p.raised[level] = 1;
    }
    p.pos[level] = static_cast<uint16_t>(i);
    offset = ChildAt(ix, n, i);
  }
}

int IndexRemoveEntry(IndexFile& ix, uint16_t tagIndex, const uint8_t* key, uint32_t recno) {
  IndexTag& t = ix.tags[tagIndex];
  if (ix.readOnly) return kIndexReadOnly;
  IndexCursor c;
  if (!OpenIndexCursor(&c, &ix, tagIndex)) return kIndexNoMemory;
  int code = IndexFind(&c, key, recno);
  if (code == kIndexOk) {
    ++ix.generation;
    code = ix.shape == kTreeBalanced ? RemoveFromBalancedTree(ix, t, c) : RemoveFromLeafTree(ix, t, c);
  }
  CloseIndexCursor(&c);
  return code;
}

int IndexRecordKey(const IndexFile& ix, const IndexTag& tag, const DbfTable& table, const uint8_t* record,
                   uint32_t recno, uint8_t* key, bool* included) {
  *included = false;
  if (tag.stale != kStaleNone || tag.key == nullptr) return kIndexNotCurrent;
  ExprValue v;
  if (tag.filter != nullptr) {
    EvalExpr(*tag.filter, table, record, recno, &v);
    if (!v.logical) return kIndexOk;
  }
  EvalExpr(*tag.key, table, record, recno, &v);
  if (!EncodeIndexKey(ix, tag, v, key)) return kIndexNotCurrent;
  *included = true;
  return kIndexOk;
}

int IndexStaleTag(const IndexFile& ix) {
  for (uint32_t i = 0; i < ix.tagCount; ++i)
    if (ix.tags[i].stale != kStaleNone) return static_cast<int>(i);
  return -1;
}

namespace {

// The keys of one tag before and after a change.
struct KeyPair {
  uint8_t before[kIndexKeyMax], after[kIndexKeyMax];
  bool hadBefore = false, hasAfter = false;
};

int KeysOf(const IndexFile& ix, const IndexTag& tag, const DbfTable& table, uint32_t recno,
           const uint8_t* oldRecord, const uint8_t* newRecord, KeyPair* k) {
  int code = kIndexOk;
  if (oldRecord != nullptr) code = IndexRecordKey(ix, tag, table, oldRecord, recno, k->before, &k->hadBefore);
  if (code == kIndexOk && newRecord != nullptr)
    code = IndexRecordKey(ix, tag, table, newRecord, recno, k->after, &k->hasAfter);
  return code;
}

bool Same(const IndexTag& tag, const KeyPair& k) {
  return k.hadBefore && k.hasAfter && std::memcmp(k.before, k.after, tag.keyLength) == 0;
}

int Check(const IndexFile& ix) {
  if (IndexStaleTag(ix) >= 0) return kIndexNotCurrent;
  return ix.readOnly ? kIndexReadOnly : kIndexOk;
}

}  // namespace

namespace {

// One of the two steps over every tag: new keys in, or old keys out.
int ChangeKeys(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
               const uint8_t* newRecord, bool adding) {
  int code = Check(ix);
  ix.changeWrites = 0;
  for (uint16_t i = 0; code == kIndexOk && i < ix.tagCount; ++i) {
    KeyPair k;
    code = KeysOf(ix, ix.tags[i], table, recno, oldRecord, newRecord, &k);
    if (code != kIndexOk || Same(ix.tags[i], k)) continue;
    if (adding && k.hasAfter) code = IndexInsertEntry(ix, i, k.after, recno);
    if (!adding && k.hadBefore) {
      code = IndexRemoveEntry(ix, i, k.before, recno);
      if (code == kIndexEnd) code = kIndexOk;  // already gone
    }
  }
  return code;
}

}  // namespace

int IndexAddKeys(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                 const uint8_t* newRecord) {
  const uint64_t written = ix.pageWrites;
  const int code = ChangeKeys(ix, table, recno, oldRecord, newRecord, true);
  // I2: the new entries are durable before the record they find is written.
  if (code == kIndexOk && ix.pageWrites != written && !PlatFileFlush(ix.file)) return kIndexIoError;
  return code;
}

namespace {

// True when some tag has an old key to take out: a change that leaves every
// key as it was (a field no tag reads) costs no flush.
bool DropsAny(const IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
              const uint8_t* newRecord) {
  for (uint16_t i = 0; i < ix.tagCount; ++i) {
    KeyPair k;
    if (KeysOf(ix, ix.tags[i], table, recno, oldRecord, newRecord, &k) != kIndexOk) return true;
    if (k.hadBefore && !Same(ix.tags[i], k)) return true;
  }
  return false;
}

}  // namespace

int IndexDropKeys(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                  const uint8_t* newRecord) {
  if (Check(ix) == kIndexOk && !DropsAny(ix, table, recno, oldRecord, newRecord)) return kIndexOk;
  // I2: the record is durable under its new key before its old entry goes.
  if (table.file != kNoFile && !PlatFileFlush(table.file)) return kIndexIoError;
  return ChangeKeys(ix, table, recno, oldRecord, newRecord, false);
}
