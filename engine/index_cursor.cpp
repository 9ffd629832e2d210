// Cursors over a tag: descents from the root, steps along the leaves and,
// in Clipper's trees, through the keys of inner pages in order.
#include "engine/index_cursor.h"

#include <cstring>

namespace {

const IndexTag& TagOf(const IndexCursor* c) { return c->ix->tags[c->tag]; }
bool Balanced(const IndexCursor* c) { return c->ix->shape == kTreeBalanced; }

int Load(IndexCursor* c, uint32_t level, uint32_t offset) {
  if (level >= kIndexDepthMax) return kIndexTooDeep;
  IndexNode& n = c->nodes[level];
  if (n.capacity == 0 && !AllocIndexNode(TagOf(c), &n)) return kIndexNoMemory;
  if (c->cached[level] && n.page == offset && c->generation == c->ix->generation) return kIndexOk;
  c->cached[level] = 0;
  const int code = ReadIndexNode(*c->ix, TagOf(c), offset, &n);
  if (code != kIndexOk) return code;
  c->cached[level] = 1;
  return kIndexOk;
}

int Settle(IndexCursor* c, uint32_t level) {
  const IndexTag& tag = TagOf(c);
  const IndexNode& n = c->nodes[level];
  c->at = static_cast<uint8_t>(level);
  c->valid = 1;
  std::memcpy(c->key, NodeKey(n, tag, c->pos[level]), tag.keyLength);
  c->recno = n.recnos[c->pos[level]];
  return kIndexOk;
}

// Goes down from level (page offset) to a leaf along the first or the last
// children; c->depth is the leaf's level + 1.
int Descend(IndexCursor* c, uint32_t level, uint32_t offset, bool first) {
  for (;; ++level) {
    const int code = Load(c, level, offset);
    if (code != kIndexOk) return code;
    const IndexNode& n = c->nodes[level];
    c->depth = static_cast<uint8_t>(level + 1);
    if (n.leaf) {
      c->pos[level] = static_cast<uint16_t>(first || n.count == 0 ? 0 : n.count - 1);
      return kIndexOk;
    }
    const uint32_t children = ChildCount(*c->ix, n);
    if (children == 0) {
      c->pos[level] = 0;
      return kIndexOk;
    }
    c->pos[level] = static_cast<uint16_t>(first ? 0 : children - 1);
    offset = ChildAt(*c->ix, n, c->pos[level]);
  }
}

bool OnEntry(const IndexCursor* c) {
  const IndexNode& n = c->nodes[c->depth - 1];
  return n.leaf && c->pos[c->depth - 1] < n.count;
}

// From the leaf at the end of the path, up to the next (forward) or the
// previous entry: a key of an inner page in Clipper's trees, else the
// first or last entry of the next leaf that has any.
int Climb(IndexCursor* c, bool forward) {
  int level = c->depth - 2;
  while (level >= 0) {
    IndexNode& n = c->nodes[level];
    uint16_t& p = c->pos[level];
    if (Balanced(c)) {
      if (forward && p < n.count) return Settle(c, level);
      if (!forward && p > 0) {
        --p;
        return Settle(c, level);
      }
      --level;
      continue;
    }
    const uint32_t children = ChildCount(*c->ix, n);
    if (forward ? p + 1u < children : p > 0) {
      p = static_cast<uint16_t>(forward ? p + 1 : p - 1);
      const int code = Descend(c, level + 1, ChildAt(*c->ix, n, p), forward);
      if (code != kIndexOk) return code;
      if (OnEntry(c)) return Settle(c, c->depth - 1);
      level = c->depth - 2;
      continue;
    }
    --level;
  }
  c->valid = 0;
  return kIndexEnd;
}

// Settles on the leaf the path ends at, or climbs on when it is empty.
int SettleOrClimb(IndexCursor* c, bool forward) {
  if (OnEntry(c)) return Settle(c, c->depth - 1);
  return Climb(c, forward);
}

int Forward(IndexCursor* c) {
  const IndexNode& n = c->nodes[c->at];
  if (!n.leaf) {
    // A key of an inner page: the subtree right of it comes next.
    const uint32_t p = c->pos[c->at] + 1u;
    c->pos[c->at] = static_cast<uint16_t>(p);
    const int code = Descend(c, c->at + 1u, ChildAt(*c->ix, n, p), true);
    return code != kIndexOk ? code : SettleOrClimb(c, true);
  }
  if (c->pos[c->at] + 1u < n.count) {
    ++c->pos[c->at];
    return Settle(c, c->at);
  }
  return Climb(c, true);
}

int Backward(IndexCursor* c) {
  const IndexNode& n = c->nodes[c->at];
  if (!n.leaf) {
    const uint32_t p = c->pos[c->at];
    const int code = Descend(c, c->at + 1u, ChildAt(*c->ix, n, p), false);
    return code != kIndexOk ? code : SettleOrClimb(c, false);
  }
  if (c->pos[c->at] > 0) {
    --c->pos[c->at];
    return Settle(c, c->at);
  }
  return Climb(c, false);
}

// The first entry at or past (key, recno) in the tag's order (recno counts
// only where equal keys are ordered by record).
int SeekEntry(IndexCursor* c, const uint8_t* key, uint32_t recno) {
  const IndexTag& tag = TagOf(c);
  const IndexFile& ix = *c->ix;
  uint32_t offset = tag.root;
  c->valid = 0;
  for (uint32_t level = 0;; ++level) {
    const int code = Load(c, level, offset);
    if (code != kIndexOk) return code;
    const IndexNode& n = c->nodes[level];
    c->depth = static_cast<uint8_t>(level + 1);
    uint32_t i = 0;
    if (n.leaf) {
      while (i < n.count && CompareIndexEntries(tag, NodeKey(n, tag, i), n.recnos[i], key, recno) < 0) ++i;
      c->pos[level] = static_cast<uint16_t>(i);
      return SettleOrClimb(c, true);
    }
    if (ChildCount(ix, n) == 0) {
      c->pos[level] = 0;
      return Climb(c, true);
    }
    const int chosen = ChooseIndexChild(*c->ix, tag, n, key, recno, &i);
    if (chosen != kIndexOk) return chosen;
    c->pos[level] = static_cast<uint16_t>(i);
    offset = ChildAt(ix, n, i);
  }
}

// After a change of the file: the cursor's entry found again. *exact tells
// whether it is still there; otherwise the cursor is on what follows it.
int Reposition(IndexCursor* c, bool* exact) {
  *exact = false;
  for (uint8_t& cached : c->cached) cached = 0;
  c->generation = c->ix->generation;
  uint8_t key[kIndexKeyMax];
  const uint32_t recno = c->recno;
  const IndexTag& tag = TagOf(c);
  std::memcpy(key, c->key, tag.keyLength);
  int code = SeekEntry(c, key, recno);
  while (code == kIndexOk && CompareIndexKeys(tag, c->key, key) == 0) {
    if (c->recno == recno) {
      *exact = true;
      return kIndexOk;
    }
    if (c->recno > recno) break;
    code = Forward(c);
  }
  return code;
}

// A walk that starts from the root: pages decoded before the file changed
// are read again.
void Restart(IndexCursor* c) {
  if (c->generation != c->ix->generation)
    for (uint8_t& cached : c->cached) cached = 0;
  c->generation = c->ix->generation;
}

}  // namespace

bool OpenIndexCursor(IndexCursor* c, IndexFile* ix, uint16_t tag) {
  *c = IndexCursor{};
  c->ix = ix;
  c->tag = tag;
  c->generation = ix->generation;
  return AllocIndexNode(ix->tags[tag], &c->nodes[0]);
}

void CloseIndexCursor(IndexCursor* c) {
  for (IndexNode& n : c->nodes) FreeIndexNode(&n);
  *c = IndexCursor{};
}

int IndexFirst(IndexCursor* c) {
  Restart(c);
  const int code = Descend(c, 0, TagOf(c).root, true);
  return code != kIndexOk ? code : SettleOrClimb(c, true);
}

int IndexLast(IndexCursor* c) {
  Restart(c);
  const int code = Descend(c, 0, TagOf(c).root, false);
  return code != kIndexOk ? code : SettleOrClimb(c, false);
}

int IndexNext(IndexCursor* c) {
  if (!c->valid) return kIndexEnd;
  if (c->generation != c->ix->generation) {
    bool exact;
    const int code = Reposition(c, &exact);
    if (code != kIndexOk || !exact) return code;
  }
  return Forward(c);
}

int IndexPrev(IndexCursor* c) {
  if (!c->valid) return kIndexEnd;
  if (c->generation != c->ix->generation) {
    bool exact;
    const int code = Reposition(c, &exact);
    if (code == kIndexEnd) return IndexLast(c);
    if (code != kIndexOk) return code;
  }
  return Backward(c);
}

int IndexSeek(IndexCursor* c, const uint8_t* key) {
  Restart(c);
  return SeekEntry(c, key, 0);
}

namespace {

// The entry among the equal keys from where the cursor stands; with
// ordered stops at the first record past recno.
int ScanEqual(IndexCursor* c, const uint8_t* key, uint32_t recno, int code, bool ordered) {
  const IndexTag& tag = TagOf(c);
  for (uint64_t left = IndexEntryBound(*c->ix, tag); code == kIndexOk && CompareIndexKeys(tag, c->key, key) == 0;) {
    if (c->recno == recno) return kIndexOk;
    if (ordered && c->recno > recno) break;
    if (left-- == 0) return kIndexBadFile;
    code = Forward(c);
  }
  if (code == kIndexOk) {
    c->valid = 0;
    return kIndexEnd;
  }
  return code;
}

}  // namespace

int IndexFind(IndexCursor* c, const uint8_t* key, uint32_t recno) {
  Restart(c);
  int code = ScanEqual(c, key, recno, SeekEntry(c, key, recno), true);
  // A file another program wrote may hold equal keys out of record order:
  // then every one of them is looked at.
  if (code == kIndexEnd) code = ScanEqual(c, key, recno, SeekEntry(c, key, 0), false);
  return code;
}

int IndexCountKeys(IndexFile& ix, uint16_t tag, uint32_t* count) {
  *count = 0;
  IndexCursor c;
  if (!OpenIndexCursor(&c, &ix, tag)) return kIndexNoMemory;
  int code = IndexFirst(&c);
  const uint64_t bound = IndexEntryBound(ix, ix.tags[tag]);
  while (code == kIndexOk) {
    if (++*count > bound) {
      code = kIndexBadFile;
      break;
    }
    code = IndexNext(&c);
  }
  CloseIndexCursor(&c);
  return code == kIndexEnd ? kIndexOk : code;
}

uint64_t IndexEntryBound(const IndexFile& ix, const IndexTag& tag) {
  return (ix.length / (ix.pageSize == 0 ? 1 : ix.pageSize) + 1) * (tag.nodeCapacity + 1u);
}
