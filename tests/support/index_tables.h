// Tables for the index suites: a standard-layout table of people (NAME
// C(10), QTY N(7,2), DAY D, FLAG L) whose values come from a seed, so that
// every suite and the interop tool see the same records; the values a
// record holds, as the tests compute keys from them on their own; and the
// entries of a tag walked in order, as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/index_cursor.h"
#include "table_bytes.h"

struct PersonValues {
  std::string name;  // the text as stored, blank-padded to 10
  double qty;
  int32_t year, month, day;
  bool flag;
  bool deleted;
};

// Record n (1-based) of the seeded table.
PersonValues PersonAt(uint32_t seed, uint32_t n);
Bytes PersonRecord(const PersonValues& v);
// The table of count records; version 0x30 (FoxPro) or as given.
TableSpec PeopleTable(uint32_t seed, uint32_t count, uint8_t version = 0x30);

// The six kinds of index file, each with a file name of its extension.
struct IndexFormatCase {
  const char* file;
  uint8_t format;
};
inline constexpr IndexFormatCase kIndexFormats[] = {
    {"t.cdx", kIndexCdx}, {"t.idx", kIndexIdxCompact}, {"s.idx", kIndexIdxStandard},
    {"t.mdx", kIndexMdx}, {"t.ndx", kIndexNdx},        {"t.ntx", kIndexNtx},
};

// One entry of a tag: its key as IndexKeyText gives it, and its record.
struct KeyEntry {
  std::string key;
  uint32_t recno;
  bool operator==(const KeyEntry& o) const { return key == o.key && recno == o.recno; }
};
// Every entry of tag walked from first to last (or last to first); the
// walk's code in *code (kIndexOk when it reached the end cleanly).
std::vector<KeyEntry> WalkTag(IndexFile& ix, uint16_t tag, bool backwards = false, int* code = nullptr);
