// The 42-byte stored form of a column, as view templates keep it.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/column_desc.h"

namespace {

TEST(ColumnRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  ColumnDesc c{};
  c.prev = &c;
  c.next = &c;
  c.width = 300;
  c.fieldIndex = -2;
  c.textOffset = 0x0105;
  c.editPage = 2;
  c.editItem = 7;
  std::strcpy(c.title, "ABC");
  uint8_t record[kColumnRecordSize];
  std::memset(record, 0xEE, sizeof record);
  WriteColumnRecord(c, record);
  const uint8_t expected[kColumnRecordSize] = {
      0, 0, 0, 0, 0, 0, 0, 0,   // links: not stored
      0x2C, 0x01,               // width 300
      0xFE, 0xFF,               // fieldIndex -2
      0x05, 0x01,               // textOffset
      2, 7,                     // editPage, editItem
      'A', 'B', 'C'};           // title, NUL-padded to 26 bytes
  EXPECT_EQ(0, std::memcmp(record, expected, sizeof record));
}

TEST(ColumnRecord, ReadBackKeepsLinksAndAlwaysEndsTheTitle) {
  uint8_t record[kColumnRecordSize];
  std::memset(record, 'x', sizeof record);  // a title without terminator
  record[8] = 12, record[9] = 0;
  record[10] = 3, record[11] = 0;
  record[12] = 0, record[13] = 0;
  ColumnDesc c{};
  ColumnDesc other{};
  c.next = &other;
  ReadColumnRecord(c, record);
  EXPECT_EQ(c.width, 12);
  EXPECT_EQ(c.fieldIndex, 3);
  EXPECT_EQ(c.textOffset, 0);
  EXPECT_EQ(c.editPage, 'x');
  EXPECT_EQ(std::strlen(c.title), static_cast<size_t>(kColumnTitleMax));
  EXPECT_EQ(c.next, &other);
}

}  // namespace
