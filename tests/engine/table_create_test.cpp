// Creating tables: field copies, the _NullFlags field, header and tail by
// version or from a model, and a created table read back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "engine/field_values.h"
#include "engine/table_create.h"
#include "engine_test.h"
#include "test_system.h"

namespace {

using TableCreate = EngineTest;

FieldDesc Desc(const char* name, uint8_t type, uint16_t length, uint8_t decimals = 0, uint8_t flags = 0) {
  FieldDesc f;
  std::strncpy(f.name, name, 10);
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  f.fieldFlags = flags;
  return f;
}

TEST_F(TableCreate, HeaderLengthByVersion) {
  struct Case { uint8_t version; uint16_t headerLength; } cases[] = {
      {0x30, 392}, {0x31, 392}, {0x32, 392}, {0xF5, 392}, {0xFB, 392}, {0x03, 129}, {0x83, 129},
  };
  for (const auto& c : cases) {
    DbfTable t;
    for (const char* name : {"A", "B", "C"}) AddFieldCopy(t, Desc(name, 'C', 10), nullptr);
    ASSERT_EQ(CreateTable(t, Path("new.dbf").c_str(), c.version, nullptr), kCreateDone);
    EXPECT_EQ(t.header.headerLength, c.headerLength) << int{c.version};
    EXPECT_EQ(t.tailLength, c.headerLength - 128);
    CloseTable(t);
    EXPECT_EQ(Contents(Path("new.dbf")).size(), c.headerLength);
  }
}

TEST_F(TableCreate, OffsetsAndNullFlags) {
  DbfTable t;
  AddFieldCopy(t, Desc("A", 'C', 10), nullptr);
  AddFieldCopy(t, Desc("B", 'N', 8), nullptr);
  AddFieldCopy(t, Desc("C", 'C', 300), "LONGNAME_IS_CUT");
  EXPECT_EQ(AddNullFlagsField(t), 0);  // nothing nullable: no _NullFlags
  ASSERT_EQ(CreateTable(t, Path("new.dbf").c_str(), 0x03, nullptr), kCreateDone);
  EXPECT_EQ(FieldAt(t, 1)->offset, 11u);
  EXPECT_EQ(FieldAt(t, 2)->offset, 19u);
  EXPECT_STREQ(FieldAt(t, 2)->name, "LONGNAME_I");
  EXPECT_EQ(t.header.recordLength, 319);
  CloseTable(t);

  struct Case { int nullable; bool varFirst; uint16_t flagsLength; } cases[] = {
      {1, false, 1}, {8, false, 1}, {9, false, 2}, {7, true, 1}, {8, true, 2},
  };
  for (const auto& c : cases) {
    DbfTable u;
    if (c.varFirst) AddFieldCopy(u, Desc("V", 'V', 10), nullptr);
    for (int i = 0; i < c.nullable; ++i) AddFieldCopy(u, Desc("L", 'L', 1, 0, kFieldNullable), nullptr);
    EXPECT_EQ(AddNullFlagsField(u), c.flagsLength) << c.nullable;
    FieldDesc* last = FieldAt(u, u.fieldCount - 1);
    EXPECT_TRUE(IsNullFlagsField(*last));
    EXPECT_EQ(last->type, '0');
    EXPECT_EQ(last->fieldFlags, 0x05);
    CloseTable(u);
  }
}

TEST_F(TableCreate, NullableThenVarChar) {
  DbfTable t;
  AddFieldCopy(t, Desc("N", 'N', 5, 0, kFieldNullable), nullptr);
  AddFieldCopy(t, Desc("V", 'V', 10), nullptr);
  ASSERT_EQ(AddNullFlagsField(t), 1);
  EXPECT_EQ(FieldAt(t, 0)->nullMask, 0x01);
  EXPECT_EQ(FieldAt(t, 1)->varMask, 0x02);
  ASSERT_EQ(CreateTable(t, Path("new.dbf").c_str(), 0x30, nullptr), kCreateDone);
  EXPECT_EQ(t.nullFlags, t.recordBuffer + FieldAt(t, 2)->offset);
  SelectField(t, 1);
  SetFieldText(t, "abc");  // the length bit reaches the new table's flags
  EXPECT_EQ(t.nullFlags[0], 0x02);
  CloseTable(t);
}

TEST_F(TableCreate, RefusedFieldLists) {
  DbfTable t;
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  AddFieldCopy(t, Desc("Z", 'C', 0), nullptr);
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  CloseTable(t);
  for (int i = 0; i < 2; ++i) AddFieldCopy(t, Desc("W", 'C', 40000), nullptr);  // record past 65535
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  CloseTable(t);
  EXPECT_FALSE(std::filesystem::exists(Path("none.dbf")));

  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  EXPECT_EQ(CreateTable(t, Path("no/folder/x.dbf").c_str(), 0x03, nullptr), kCreateWriteError);
  EXPECT_EQ(t.file, kNoFile);
  CloseTable(t);
  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  PlatArmFault(kFaultWrite, 2, kFaultShortOnce);
  EXPECT_EQ(CreateTable(t, Path("short.dbf").c_str(), 0x03, nullptr), kCreateWriteError);
  PlatDisarmFaults();
  CloseTable(t);
  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  ASSERT_EQ(CreateTable(t, Path("ok.dbf").c_str(), 0x03, nullptr), kCreateDone);
  EXPECT_EQ(CreateTable(t, Path("ok.dbf").c_str(), 0x03, nullptr), kCreateAlreadyOpen);
  CloseTable(t);
}

TEST_F(TableCreate, ModelGivesTailAndReservedBytes) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"ID", 'N', 4}, {"NOTE", 'C', 10, 0, 0x02}, NullFlagsSpec(1)};
  spec.tail = {0x0D, 'b', 'a', 'c', 'k'};
  for (int i = 0; i < 16; ++i) spec.reserved[i] = static_cast<uint8_t>(0xA0 + i);
  spec.tableFlags = 0x07;
  spec.records = {RecordBytes().Text("1", 4).CText("one", 10).Raw({0})};
  OpenSpec(spec, "model.dbf");

  DbfTable t;
  for (const FieldDesc* f = table.firstField; f != nullptr; f = f->next) AddFieldCopy(t, *f, nullptr);
  ASSERT_EQ(CreateTable(t, Path("copy.dbf").c_str(), 0x30, &table), kCreateDone);
  EXPECT_EQ(t.tailLength, 5);
  EXPECT_NE(t.nullFlags, nullptr);
  CloseTable(t);
  Bytes copy = Contents(Path("copy.dbf"));
  Bytes model = Contents(Path("model.dbf"));
  ASSERT_EQ(copy.size(), 32u + 3 * 32 + 5);
  EXPECT_EQ(Bytes(copy.begin() + 12, copy.begin() + 28), Bytes(model.begin() + 12, model.begin() + 28));
  EXPECT_EQ(copy[28], 0);  // table flags start clear
  EXPECT_EQ(Bytes(copy.begin() + 32, copy.end()), Bytes(model.begin() + 32, model.begin() + 32 + 96 + 5));
}

TEST_F(TableCreate, CreatedTableReopensAsWritten) {
  UseZone("ABC+5");  // the header date is UTC, not local
  DbfTable t;
  AddFieldCopy(t, Desc("NAME", 'C', 12), nullptr);
  AddFieldCopy(t, Desc("QTY", 'I', 4), nullptr);
  AddFieldCopy(t, Desc("PRICE", 'N', 10, 2, kFieldNullable), nullptr);
  AddFieldCopy(t, Desc("NOTE", 'V', 8), nullptr);
  AddNullFlagsField(t);
  std::string path = Path("made.dbf");
  ASSERT_EQ(CreateTable(t, path.c_str(), 0x30, nullptr), kCreateDone);
  const char* names[] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i) {
    SelectField(t, 0);
    SetFieldText(t, names[i]);
    SelectField(t, 1);
    SetFieldText(t, std::to_string(i * 10).c_str());
    SelectField(t, 2);
    SetFieldText(t, "1.25");
    if (i == 1) t.nullFlags[0] |= FieldAt(t, 2)->nullMask;
    SelectField(t, 3);
    SetFieldText(t, "v");
    t.recordBuffer[0] = i == 2 ? '*' : ' ';
    ASSERT_EQ(AppendRecord(t), kRecordOk);
  }
  Bytes lastRecord(t.recordBuffer, t.recordBuffer + t.header.recordLength);
  time_t now = time(nullptr);
  CloseTable(t);

  Bytes file = Contents(path);
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  EXPECT_EQ(table.header.recordCount, 3u);
  EXPECT_EQ(table.fieldCount, 5);
  EXPECT_EQ(file.size(), table.header.headerLength + 3u * table.header.recordLength);
  EXPECT_EQ(table.header.headerLength, 32 + 5 * 32 + 264);
  const std::tm utc = *std::gmtime(&now);
  EXPECT_EQ(table.header.updateYear, utc.tm_year);
  EXPECT_EQ(table.header.updateMonth, utc.tm_mon + 1);
  EXPECT_EQ(table.header.updateDay, utc.tm_mday);

  char text[kFieldTextSize];
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    SelectField(table, 0);
    FieldText(table, text, true);
    EXPECT_STREQ(text, names[n - 1]);
    SelectField(table, 2);
    FieldText(table, text, true);
    EXPECT_STREQ(text, n == 2 ? "Null" : "1.25      ");
    SelectField(table, 3);
    FieldText(table, text, true);
    EXPECT_STREQ(text, "v");  // the length bit says one byte is in use
  }
  EXPECT_EQ(Bytes(table.recordBuffer, table.recordBuffer + table.header.recordLength), lastRecord);
  // Every descriptor byte as written: offsets, lengths, flags, _NullFlags.
  uint8_t image[kDescriptorSize];
  uint32_t i = 0;
  for (const FieldDesc* f = table.firstField; f != nullptr; f = f->next, ++i) {
    EncodeDescriptor(*f, image);
    EXPECT_EQ(Bytes(image, image + 32), Bytes(file.begin() + 32 + 32 * i, file.begin() + 64 + 32 * i)) << i;
  }
}

}  // namespace
