// One displayed column of the browse grid (ColumnDesc) and its stored form:
// view templates keep a column as a fixed 42-byte little-endian record, which
// is written and read here field by field (the in-memory links are pointers).
#pragma once

#include <cstdint>

struct ColumnDesc {
  ColumnDesc* prev;    // neighbour in the list the column belongs to (shown or hidden)
  ColumnDesc* next;
  int16_t width;       // cells on screen, the separator cell included
  int16_t fieldIndex;  // 0-based position of the field in the table's field list
  int16_t textOffset;  // characters of the field text scrolled out at the left
  uint8_t editPage;    // record editor bookkeeping: page and item of the value line
  uint8_t editItem;
  char title[26];      // NUL-terminated, at most 25 characters
};

inline constexpr int kColumnTitleMax = 25;
inline constexpr int kColumnRecordSize = 42;

// The 42-byte record: links (4 + 4 bytes, written as 0: a reader relinks the
// columns itself), width, fieldIndex, textOffset, editPage, editItem, title.
void WriteColumnRecord(const ColumnDesc& column, uint8_t record[kColumnRecordSize]);
// Takes width, fieldIndex, textOffset, editPage, editItem and title from the
// record (the title is always terminated); the links are left untouched.
void ReadColumnRecord(ColumnDesc& column, const uint8_t record[kColumnRecordSize]);
