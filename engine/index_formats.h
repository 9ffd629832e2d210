// The byte layouts of the five index formats, one family a file:
// index_fox.cpp (.CDX and both kinds of .IDX), index_dbase.cpp (.NDX, .MDX),
// index_ntx.cpp (.NTX). Each reads its headers into tags, decodes and encodes
// its tree pages, and writes the few header words a change moves (the root,
// the page count). Decoders check every count and offset against the page
// and answer false for what the format does not explain; encoders answer
// false when the entries do not fit one page.
#pragma once

#include <cstdint>

#include "engine/index_file.h"

// Header images a new file is written with (index_build.cpp): at most this
// many bytes before the first tree page.
inline constexpr uint32_t kIndexHeaderMax = 2048 + 32 * kIndexTagMax * 4;

// ---- FoxPro
// Reads the header of a .IDX or the tag directory and tag headers of a .CDX
// (through walk, which lists the directory's entries) into ix.tags.
int ReadFoxHeaders(IndexFile& ix, const uint8_t* first, uint32_t size);
bool DecodeFoxPage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node);
bool EncodeFoxPage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page);
// The 1024-byte header of one compact tag (or a whole compact .IDX), or the
// 512-byte header of a standard .IDX.
void EncodeFoxTagHeader(const IndexFile& ix, const IndexTag& tag, uint8_t* out);
// The tag directory of a .CDX: its 1024-byte header and one leaf page with
// the tags' names and header offsets (tags in name order); false when the
// names do not fit one leaf.
bool EncodeCdxDirectory(const IndexFile& ix, uint32_t leafOffset, uint8_t* header, uint8_t* leaf);

// What a compact leaf's entries take: the word size for records up to
// maxRecno, and an entry's bytes after prev (null for a leaf's first);
// kCompactLeafRoom bytes hold the words and keys of one leaf.
inline constexpr uint32_t kCompactLeafRoom = 488;
uint32_t CompactLeafWordBytes(const IndexTag& tag, uint32_t maxRecno);
uint32_t CompactLeafEntryBytes(const IndexTag& tag, const uint8_t* prev, const uint8_t* key, uint32_t wordBytes);

// ---- dBase
int ReadNdxHeader(IndexFile& ix, const uint8_t* first, uint32_t size);
int ReadMdxHeaders(IndexFile& ix, const uint8_t* first, uint32_t size);
bool DecodeDbasePage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node);
bool EncodeDbasePage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page);
// Header images: the .NDX's 512 bytes; the .MDX's file header with its tag
// table (4 pages) and each tag's header page.
void EncodeNdxHeader(const IndexFile& ix, uint32_t pages, uint8_t* out);
void EncodeMdxFileHeader(const IndexFile& ix, uint32_t pages, uint8_t* out);
void EncodeMdxTagHeader(const IndexFile& ix, const IndexTag& tag, uint32_t pages, uint8_t* out);
// The entry size of a dBase page (key + pointer, rounded to 4).
uint32_t DbaseEntrySize(const IndexFile& ix, const IndexTag& tag);

// ---- Clipper
int ReadNtxHeader(IndexFile& ix, const uint8_t* first, uint32_t size);
bool DecodeNtxPage(const IndexFile& ix, const IndexTag& tag, const uint8_t* page, IndexNode* node);
bool EncodeNtxPage(const IndexFile& ix, const IndexTag& tag, const IndexNode& node, uint8_t* page);
void EncodeNtxHeader(const IndexFile& ix, const IndexTag& tag, uint8_t* out);

// The header words a change moves, written in place: the root of tag and
// the count of pages the file holds (which the formats' own writers append
// after). kIndexIoError on a failed write.
int WriteIndexRoot(IndexFile& ix, const IndexTag& tag);
int WriteIndexPageCount(IndexFile& ix);

// Tag limits each format writes with (leafMax, innerMax, nodeCapacity) from
// its key length; false when the key length does not fit a page. A .NTX
// keeps the limit its header gives.
bool SetIndexCapacity(const IndexFile& ix, IndexTag* tag);
bool SetFoxCapacity(const IndexFile& ix, IndexTag* tag);
bool SetDbaseCapacity(const IndexFile& ix, IndexTag* tag);
bool SetNtxCapacity(const IndexFile& ix, IndexTag* tag);

// Text of count bytes at bytes up to the first NUL, cut to size - 1, as a
// C string (expressions and names in headers).
void CopyHeaderText(char* out, uint32_t size, const uint8_t* bytes, uint32_t count);
// The other way: text into a header field of size bytes (already zero),
// at most size - 1 characters so that a NUL always ends it.
void PutHeaderText(uint8_t* out, uint32_t size, const char* text);
