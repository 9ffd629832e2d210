// Date and date-time fields through the editors' masks: the line shown from
// each stored form, and a line read back into exactly that form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/date_fields.h"
#include "engine/field_values.h"
#include "engine_test.h"

namespace {

enum Field : uint32_t { kDay, kStamp, kWhen, kNullDay, kFlags };

class DateFields : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TableSpec spec;
    spec.fields = {{"DAY", 'D', 8}, {"STAMP", 'T', 14}, {"WHEN", 'T', 8}, {"ND", 'D', 8, 0, 0x02},
                   NullFlagsSpec(1)};
    spec.records.push_back(RecordBytes()
                               .Text("20240131", 8)
                               .Text("19991231235958", 14)
                               .I32(2460341).I32(45296789)  // 2024-01-31 12:34:56.789
                               .Text("xx", 8)
                               .Raw({0x01}));               // ND is null
    OpenSpec(spec);
    CompileMask("dd/mm/yyyy", date);
    CompileMask("dd/mm/yyyy-hh:mi:se.iii", stamp);
  }
  std::string Line(uint32_t field, const uint8_t* mask) {
    SelectField(table, field);
    char out[kMaskTextSize];
    return DateFieldLine(table, mask, out);
  }
  Bytes Stored(uint32_t field) {
    const FieldDesc* f = FieldAt(table, field);
    return Bytes(table.recordBuffer + f->offset, table.recordBuffer + f->offset + f->length);
  }
  int Store(uint32_t field, const char* line, const uint8_t* mask) {
    SelectField(table, field);
    return StoreDateFieldLine(table, line, mask);
  }
  uint8_t date[kCompiledMaskSize];
  uint8_t stamp[kCompiledMaskSize];
};

TEST_F(DateFields, EveryStoredFormShowsThroughTheMask) {
  EXPECT_EQ(Line(kDay, date), "31/01/2024");
  EXPECT_EQ(Line(kStamp, stamp), "31/12/1999-23:59:58.000");
  EXPECT_EQ(Line(kWhen, stamp), "31/01/2024-12:34:56.789");
  EXPECT_EQ(Line(kNullDay, date), "  /  /    ");  // not a date: blanks, never garbage
}

TEST_F(DateFields, LinesReadBackIntoTheStoredForm) {
  struct Case { uint32_t field; const char* line; int code; const char* stored; } cases[] = {
      {kDay, "29/02/2024", kDateLineStored, "20240229"},
      {kDay, "31/04/2024", kDateLineInvalid, "20240229"},   // no such day: unchanged
      {kDay, "1 /02/2024", kDateLineInvalid, "20240229"},   // a blank among the digits
      // Zeros the mask reader would take for the first day, month or 2000.
      {kDay, "00/00/1985", kDateLineInvalid, "20240229"},
      {kDay, "15/00/1985", kDateLineInvalid, "20240229"},
      {kDay, "15/06/0000", kDateLineInvalid, "20240229"},
      {kDay, "  /  /    ", kDateLineCleared, "        "},
      {kStamp, "01/02/2003-04:05:06.700", kDateLineStored, "20030201040506"},
      {kStamp, "01/02/2003-04:60:06.700", kDateLineInvalid, "20030201040506"},
      {kStamp, "00/00/0000-00:00:00.000", kDateLineInvalid, "20030201040506"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Store(c.field, c.line, c.field == kDay ? date : stamp), c.code) << c.line;
    const Bytes b = Stored(c.field);
    EXPECT_EQ(std::string(b.begin(), b.end()), c.stored) << c.line;
  }
}

TEST_F(DateFields, BinaryDateTimeKeepsItsMilliseconds) {
  ASSERT_EQ(Store(kWhen, "29/02/2024-23:59:59.999", stamp), kDateLineStored);
  // Julian day 2460370 = 0x258AD2, 86399999 ms = 0x05265BFF, little-endian.
  EXPECT_EQ(Stored(kWhen), (Bytes{0xD2, 0x8A, 0x25, 0x00, 0xFF, 0x5B, 0x26, 0x05}));
  // 24:00 and later, which the check accepts, count into the next day.
  ASSERT_EQ(Store(kWhen, "29/02/2024-24:30:00.000", stamp), kDateLineStored);
  EXPECT_EQ(Line(kWhen, stamp), "01/03/2024-00:30:00.000");
  ASSERT_EQ(Store(kWhen, "  /  /    -  :  :  .   ", stamp), kDateLineCleared);
  EXPECT_EQ(Stored(kWhen), Bytes(8, 0));
}

TEST_F(DateFields, StoringClearsTheNullBit) {
  SelectField(table, kNullDay);
  ASSERT_TRUE(IsFieldNull(table));
  ASSERT_EQ(Store(kNullDay, "01/01/2000", date), kDateLineStored);
  EXPECT_FALSE(IsFieldNull(table));
  const Bytes b = Stored(kNullDay);
  EXPECT_EQ(std::string(b.begin(), b.end()), "20000101");
}

}  // namespace
