// Text from one code page into another, character by character through
// Unicode: single-byte pages by their charset tables, UTF-8 as it is. A
// character the target page lacks is never written as something else: the
// text is refused and the characters counted. Also a memo's text read whole
// into memory, for the copies that recode it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/dbf_table.h"

struct TextRecode {
  bool active = false;       // the pages differ and both are known: texts are recoded
  int from = 0, to = 0;      // code pages (kPlatUtf8CodePage for UTF-8)
  uint32_t fromTable[256];   // single-byte pages: byte -> Unicode
  uint32_t toTable[256];
};

// Prepares the recoding of text in page from into page to; inactive (false)
// when they are the same, either is 0, or the platform lacks one of them.
bool PrepareRecode(TextRecode* recode, int from, int to);

// How many bytes the recoded text of n bytes may take at most.
inline size_t RecodedCapacity(size_t n) { return 4 * n + 1; }

// Recodes text[0, n) into out (capacity bytes, terminated when room is
// left). Answers the length written, or -1 when a character cannot be
// written: one the target lacks, a byte the source page leaves undefined,
// malformed UTF-8 (counted in *lacking, which may be null), or no room.
long RecodeText(const TextRecode& recode, const char* text, size_t n, char* out, size_t capacity,
                uint32_t* lacking);

// The text of the memo at block of the table's memo file, read into engine
// memory (*text, freed by the caller with EngineFree; a terminator after
// it). *blockType: 1 for text, the FoxPro type otherwise. Answers kMemoDone,
// kMemoNoMemory, or kMemoBad when it cannot be read.
int ReadMemoText(const DbfTable& table, uint32_t block, uint8_t** text, uint32_t* length, uint32_t* blockType);
