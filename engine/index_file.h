// The index files of a table: an open file of one of the five formats
// (FoxPro's compound .CDX and its .IDX, compact or standard; dBase IV's
// production .MDX; dBase III's .NDX; Clipper's .NTX), its tags, and the
// decoded pages the cursors and the writer work on. Every offset read from a
// file passes the checked reader; a header, tag or page that its format does
// not explain answers kIndexBadFile, never a read outside the file or a loop.
//
// The operations on tags live beside this file: index_open.h (opening the
// indexes of a table), index_cursor.h (walking a tag in order, seeking),
// index_write.h (keeping a tag current), index_build.h (writing a whole file
// from a sort of the keys). Memory comes from the engine heap.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_expr.h"
#include "platform/platform.h"

enum IndexFormat : uint8_t {
  kIndexNone = 0,
  kIndexCdx = 1,          // FoxPro compound index: a tag directory, compact tags
  kIndexIdxCompact = 2,   // FoxPro single index, compact pages
  kIndexIdxStandard = 3,  // FoxPro single index, uncompressed pages
  kIndexMdx = 4,          // dBase IV multiple index with its tag table
  kIndexNdx = 5,          // dBase III single index
  kIndexNtx = 6,          // Clipper single index
};

enum IndexCode : int {
  kIndexOk = 0,
  kIndexNoFile = 1,       // the file cannot be opened
  kIndexBadFile = 2,      // a header, tag or page its format does not explain
  kIndexIoError = 3,      // a read or write failed
  kIndexNoMemory = 4,
  kIndexNotCurrent = 5,   // the tag's expression or collation is not built: no change
  kIndexReadOnly = 6,     // the file was opened for reading only
  kIndexTooDeep = 7,      // a tree deeper than kIndexDepthMax
  kIndexEnd = 8,          // a cursor found no entry there
};

// Why a tag cannot be kept current (0: it can).
enum IndexStale : uint8_t {
  kStaleNone = 0,
  kStaleExpression = 1,   // the key expression does not compile for this table
  kStaleFilter = 2,       // the FOR expression does not compile (or is no logical)
  kStaleCollation = 3,    // a collation other than the machine's byte order
  kStaleKeyType = 4,      // the expression's type has no key form in this format
  kStaleUnique = 5,       // a unique tag: a removed key may pass to another record,
                          // which only a pass over the table finds (a rebuild keeps it)
};

// How keys compare.
enum KeyCompare : uint8_t {
  kCompareBytes = 0,      // byte by byte (texts, FoxPro's sortable numbers)
  kCompareDouble = 1,     // little-endian doubles (.NDX numbers and dates, .MDX dates)
  kCompareBcd = 2,        // .MDX's 12-byte decimal numbers
};

// How the pages hang together.
enum TreeShape : uint8_t {
  kTreeUpperKeys = 0,     // FoxPro: n entries, each the last key of its child
  kTreeExtraChild = 1,    // dBase: n keys over n + 1 children, the last one without
  kTreeBalanced = 2,      // Clipper: keys in every page, n + 1 children around them
};

inline constexpr uint32_t kIndexTagMax = 48;
inline constexpr uint32_t kIndexDepthMax = 16;
inline constexpr uint32_t kIndexKeyMax = 256;
inline constexpr uint32_t kIndexPageMax = 8192;
inline constexpr uint32_t kIndexNameMax = 12;
inline constexpr uint32_t kNoPage = 0xFFFFFFFFu;

struct IndexTag {
  char name[kIndexNameMax];        // tag name, or the file's base name for one-tag files
  char keyText[kExprSourceMax + 1];
  char forText[kExprSourceMax + 1];  // empty: no FOR clause
  char collation[kIndexNameMax];   // "MACHINE" unless the file names another
  uint32_t header;                 // file offset of the tag's header
  uint32_t root;                   // file offset of the root page
  uint16_t keyLength;
  uint8_t keyType;                 // 'C', 'N', 'D' (from the file or the expression)
  uint8_t decimals;                // .NTX: decimals of numeric keys
  uint8_t unique;
  uint8_t descending;
  uint8_t reversed;                // pages hold the keys in descending order (.MDX)
  uint8_t compare;                 // KeyCompare
  uint8_t innerRecnos;             // inner entries carry the record of their key (FoxPro's
                                   // compact pages, Clipper's): an entry is found by both
  uint8_t stale;                   // IndexStale
  uint8_t foreign;                 // the key names a field this table does not have
  uint8_t trailByte;               // FoxPro compact leaves: the byte trailing bytes stand for
  uint16_t leafMax, innerMax;      // most entries a leaf, an inner page holds (writer)
  uint16_t nodeCapacity;           // entries a decoded node has room for
  IndexExpr* key;                  // compiled key (null when stale)
  IndexExpr* filter;               // compiled FOR (null when none or stale)
};

struct IndexFile {
  PlatFile file = kNoFile;
  char path[272] = {};
  uint8_t format = kIndexNone;
  uint8_t shape = kTreeUpperKeys;
  uint8_t structural = 0;          // the table's own .CDX/.MDX (header byte 28)
  uint8_t readOnly = 0;
  uint32_t pageSize = 0;           // bytes of a tree page
  uint32_t allocUnit = 0;          // .NDX/.MDX: pages are numbered in these bytes
  uint64_t length = 0;             // file length as last known (new pages go at or past it)
  uint16_t tagCount = 0;
  IndexTag* tags = nullptr;        // tagCount tags (engine heap)
  uint32_t generation = 0;         // advanced by every change; cursors re-seek after one
  uint64_t pageReads = 0;          // pages read from the file (not from the cache)
  uint64_t pageWrites = 0;         // pages written
  uint32_t changeWrites = 0;       // writes of the change under way: each later one follows a flush
  uint8_t building = 0;            // a new file, flushed whole before it replaces one: its writes need no order
  // The pages read or written last, by offset (kIndexCacheSlots slots,
  // each a page's bytes): kept only while the file is open for writing, so
  // that no other program changes it under the cache.
  uint8_t* cache = nullptr;
  uint32_t* cached = nullptr;      // each slot's page offset, 0 for none
};

inline constexpr uint32_t kIndexCacheSlots = 256;

// One page decoded: its entries in order; child pointers are file offsets.
struct IndexNode {
  uint32_t page = kNoPage;         // file offset
  uint16_t count = 0;
  uint8_t leaf = 1;
  uint8_t attributes = 0;          // FoxPro: the page's attribute word as read
  uint32_t left = kNoPage, right = kNoPage;  // FoxPro siblings
  uint32_t lastChild = 0;          // dBase, Clipper: the child right of the last key
  uint16_t capacity = 0;
  uint8_t* keys = nullptr;         // capacity * keyLength bytes
  uint32_t* recnos = nullptr;
  uint32_t* children = nullptr;
};

// Makes node's arrays for tag (freed by FreeIndexNode); false without memory.
bool AllocIndexNode(const IndexTag& tag, IndexNode* node);
void FreeIndexNode(IndexNode* node);
inline uint8_t* NodeKey(const IndexNode& n, const IndexTag& t, uint32_t i) { return n.keys + i * t.keyLength; }

// Reads and decodes the page at offset; kIndexBadFile when the page lies
// outside the file or its format does not explain it.
int ReadIndexNode(IndexFile& ix, const IndexTag& tag, uint32_t offset, IndexNode* node);
// Encodes node and writes it at node.page; false when it does not fit one
// page (nothing written) through *fits, kIndexIoError on a failed write.
int WriteIndexNode(IndexFile& ix, const IndexTag& tag, const IndexNode& node);
// True when node encodes into one page.
bool IndexNodeFits(const IndexFile& ix, const IndexTag& tag, const IndexNode& node);

// Order of two keys of tag (reversed where the pages hold them so); then of
// two entries: equal keys in the order of their records, as this system
// writes them in every format.
int CompareIndexKeys(const IndexTag& tag, const uint8_t* a, const uint8_t* b);
int CompareIndexEntries(const IndexTag& tag, const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb);

// The children of an inner page and the i-th of them (the last one of
// dBase's and Clipper's pages is the page's last child).
inline uint32_t ChildCount(const IndexFile& ix, const IndexNode& n) {
  return ix.shape == kTreeUpperKeys ? n.count : n.count + 1u;
}
inline uint32_t ChildAt(const IndexFile& ix, const IndexNode& n, uint32_t i) {
  return ix.shape != kTreeUpperKeys && i == n.count ? n.lastChild : n.children[i];
}
// The child of inner page n where the entry (key, recno) is or belongs.
// Where the inner keys carry records the entry's order decides; elsewhere
// the first child whose key is at or past key, and, among children whose
// keys equal it, the last one whose first entry is not past the entry
// (read from the file, about log2 of their number descents). *chosen is
// the child's index; the code is that of a page that cannot be read.
int ChooseIndexChild(IndexFile& ix, const IndexTag& tag, const IndexNode& n, const uint8_t* key, uint32_t recno,
                     uint32_t* chosen);

void CloseIndexFile(IndexFile& ix);

// A new page at or past the end of the file (the length advances past it):
// pages are never written over one in use. False past 4 GiB.
bool AllocateIndexPage(IndexFile& ix, uint32_t* page);
// The base name of a path (no folder, no extension) in upper case, cut to
// size - 1 characters: the name of a one-tag file's tag, a table's alias.
void IndexBaseName(const char* path, char* out, size_t size);
