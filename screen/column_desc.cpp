// The 42-byte stored form of a ColumnDesc, little-endian, byte by byte.
#include "screen/column_desc.h"

#include <cstring>

namespace {

void PutU16(uint8_t* at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>(bits >> 8);
}

int16_t GetI16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

}  // namespace

void WriteColumnRecord(const ColumnDesc& column, uint8_t record[kColumnRecordSize]) {
  std::memset(record, 0, kColumnRecordSize);
  PutU16(record + 8, column.width);
  PutU16(record + 10, column.fieldIndex);
  PutU16(record + 12, column.textOffset);
  record[14] = column.editPage;
  record[15] = column.editItem;
  std::memcpy(record + 16, column.title, sizeof column.title);
  record[16 + kColumnTitleMax] = 0;
}

void ReadColumnRecord(ColumnDesc& column, const uint8_t record[kColumnRecordSize]) {
  column.width = GetI16(record + 8);
  column.fieldIndex = GetI16(record + 10);
  column.textOffset = GetI16(record + 12);
  column.editPage = record[14];
  column.editItem = record[15];
  std::memcpy(column.title, record + 16, sizeof column.title);
  column.title[kColumnTitleMax] = 0;
}
