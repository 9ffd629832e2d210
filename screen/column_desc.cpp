// The 42-byte stored form of a ColumnDesc, little-endian, byte by byte.
#include "screen/column_desc.h"

#include <cstring>

#include "engine/byte_order.h"

namespace {

// The cast keeps the bit pattern, so a negative value survives: -1 is stored as FF FF and read
// back as -1.
void PutI16(uint8_t* at, int16_t value) { PutLe16(at, static_cast<uint16_t>(value)); }
int16_t GetI16(const uint8_t* at) { return static_cast<int16_t>(GetLe16(at)); }

}  // namespace

// The offsets must stay as they are for stored templates to remain readable; the title at 16 with
// its 26 bytes ends the record at 42.
void WriteColumnRecord(const ColumnDesc& column, uint8_t record[kColumnRecordSize]) {
  std::memset(record, 0, kColumnRecordSize);
  PutI16(record + 8, column.width);
  PutI16(record + 10, column.fieldIndex);
  PutI16(record + 12, column.textOffset);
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
  // A record whose title fills all 26 bytes would otherwise leave the string without an end.
  column.title[kColumnTitleMax] = 0;
}
