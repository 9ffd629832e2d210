// Walking one tag in its stored order: first, last, next, previous, and
// seeking the first entry whose key is at or past a value. A cursor keeps
// the decoded pages from the root to its entry, so a step reads a page only
// where it crosses into another one: about one page per leaf's worth of
// steps, never more than the tree's depth, whatever the table's size. After
// the file changed (IndexFile::generation), the next step first finds the
// cursor's entry again from the root. Descending tags of FoxPro keep their
// keys ascending on disk (IndexTag::descending tells the caller to walk
// backwards); .MDX descending tags are stored descending and walk so.
#pragma once

#include <cstdint>

#include "engine/index_file.h"

struct IndexCursor {
  IndexFile* ix = nullptr;
  uint16_t tag = 0;
  uint8_t depth = 0;               // levels on the path; 0: not positioned
  uint8_t at = 0;                  // level holding the entry (below depth - 1 only in .NTX)
  uint8_t valid = 0;               // on an entry
  uint32_t generation = 0;
  IndexNode nodes[kIndexDepthMax]; // nodes[0] is the root
  uint16_t pos[kIndexDepthMax];    // entry at the entry's level, the child taken above it
  uint8_t cached[kIndexDepthMax];  // nodes[level] holds its page as of generation
  uint8_t key[kIndexKeyMax];       // the entry's key and record, kept for re-seeking
  uint32_t recno = 0;
};

// Prepares a cursor on tag of ix (not positioned); false without memory.
bool OpenIndexCursor(IndexCursor* c, IndexFile* ix, uint16_t tag);
void CloseIndexCursor(IndexCursor* c);

// Each answers kIndexOk on an entry (c->key, c->recno), kIndexEnd when there
// is none in that direction (the cursor then is on no entry), or the code
// of a page that cannot be read (kIndexBadFile, kIndexIoError, kIndexTooDeep).
int IndexFirst(IndexCursor* c);
int IndexLast(IndexCursor* c);
int IndexNext(IndexCursor* c);
int IndexPrev(IndexCursor* c);
// The first entry whose key is at or past key (tag's key length bytes).
int IndexSeek(IndexCursor* c, const uint8_t* key);
// The entry of exactly key and recno; kIndexEnd when the tag has none.
int IndexFind(IndexCursor* c, const uint8_t* key, uint32_t recno);

// Entries of the tag, walked from first to last (for listings); the pages
// read are counted in the file as every read is.
int IndexCountKeys(IndexFile& ix, uint16_t tag, uint32_t* count);

// The most entries a tree in a file of this size can hold with no page
// reached twice: a walk or a scan past it has met pages shared by several
// parents (a hostile file) and stops with kIndexBadFile.
uint64_t IndexEntryBound(const IndexFile& ix, const IndexTag& tag);
