// Field values on one record holding every storage form: text, edit text,
// storing typed text, clearing, blanks, numbers and totals. B fields are
// shown in local time, so the suite fixes the zone at UTC+3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/field_values.h"
#include "engine/wide_integer.h"
#include "engine_test.h"
#include "test_system.h"

namespace {

enum Field : uint32_t {
  kName, kCount, kBig, kDay, kOk, kMemo, kMemo4, kWhen, kStamp, kQty, kTime, kPrice, kRate, kNote,
  kFlags,
};

TableSpec AllForms() {
  TableSpec spec;
  spec.fields = {
      {"NAME", 'C', 12},        {"COUNT", 'N', 10, 2, 0x02}, {"BIG", 'N', 8},
      {"DAY", 'D', 8},          {"OK", 'L', 1, 0, 0x02},     {"MEMO", 'M', 10},
      {"MEMO4", 'M', 4},        {"WHEN", 'T', 8},            {"STAMP", 'T', 14},
      {"QTY", 'I', 4},          {"TIME", 'B', 8},            {"PRICE", 'Y', 8},
      {"RATE", 'F', 8, 3},      {"NOTE", 'V', 10, 0, 0x02},  NullFlagsSpec(1),
  };
  spec.records.push_back(RecordBytes()
                             .Raw({0x00, 0x05}).Text("HelloWorld", 10)  // count 5 of 10 letters
                             .Text("     12.50", 10)
                             .I64(-1234567890123)
                             .Text("20240131", 8)
                             .Text("T", 1)
                             .I64(42).Le(0, 2)                  // 8-byte block number, 2 spare bytes
                             .I32(7)
                             .Raw({0x29, 0x5A, 0x25, 0x00, 0x00, 0x00, 0x00, 0x00})  // day 2448937, ms 0
                             .Text("20240131235959", 14)
                             .I32(-42)
                             .F64(0.0)
                             .I64(123456)                       // 12.3456 in currency units
                             .Text("  -1.250", 8)
                             .Text("abc", 9).Raw({3})           // length byte 3
                             .Raw({0x01 | 0x04}));              // COUNT null, NOTE length bit
  return spec;
}

class FieldValues : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseZone("ABC-3");
    OpenSpec(AllForms());
  }
  std::string Text(uint32_t field, bool checkNull = false) {
    SelectField(table, field);
    char out[kFieldTextSize];
    uint32_t n = FieldText(table, out, checkNull);
    EXPECT_EQ(n, std::strlen(out));
    return out;
  }
  std::string Edit(uint32_t field) {
    SelectField(table, field);
    char out[kEditTextSize];
    FieldEditText(table, out);
    return out;
  }
  std::string Set(uint32_t field, const char* text) {
    SelectField(table, field);
    SetFieldText(table, text);
    return Text(field);
  }
  Bytes Stored(uint32_t field) {
    const FieldDesc* f = FieldAt(table, field);
    return Bytes(table.recordBuffer + f->offset, table.recordBuffer + f->offset + f->length);
  }
  void PutDouble(uint32_t field, double d) {
    uint8_t* p = table.recordBuffer + FieldAt(table, field)->offset;
    std::memcpy(p, &d, 8);
  }
};

TEST_F(FieldValues, TextOfEveryStorageForm) {
  struct Case { uint32_t field; bool checkNull; const char* text; } cases[] = {
      {kName, false, "Hello"},                   // the count bytes decide, not the padding
      {kCount, true, "Null"},
      {kCount, false, "     12.50"},
      {kBig, false, "     -1234567890123"},      // 19 wide
      {kDay, false, "20240131"},
      {kOk, true, "T"},
      {kMemo, false, "#42"},                     // 64-bit block number from 8 of 10 bytes
      {kMemo4, false, "#7"},
      {kWhen, false, "19900121000000"},          // Julian day 2447913, midnight, as 14 digits
      {kStamp, false, "20240131235959"},
      {kQty, false, "        -42"},              // 11 wide
      {kTime, false, "1970-01-01 03:00:00"},
      {kRate, false, "  -1.250"},
      {kPrice, false, "              12.3456"},  // 21 wide, four decimals
      {kNote, false, "abc"},                     // the length bit set: the used bytes only
      {kFlags, false, "\x05"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.field, c.checkNull), c.text) << c.field;
}

TEST_F(FieldValues, DisplayWidthsAndTypeText) {
  const uint16_t widths[] = {10, 10, 19, 8, 4, 10, 10, 14, 14, 11, 19, 21, 8, 10, 1};
  for (uint32_t i = 0; i <= kFlags; ++i) {
    SelectField(table, i);
    EXPECT_EQ(FieldDisplayWidth(table), widths[i]) << i;
  }
  char out[kTypeTextSize];
  SelectField(table, kCount);
  EXPECT_STREQ(FieldTypeText(table, out), "N  10.2  Number Null");
  SelectField(table, kName);
  EXPECT_STREQ(FieldTypeText(table, out), "C  12.0  Character");
  SelectField(table, kFlags);
  EXPECT_STREQ(FieldTypeText(table, out), "0   1.0  System");
  EXPECT_TRUE(IsTextField(table) == false);
  SelectField(table, kNote);
  EXPECT_TRUE(IsTextField(table));
  EXPECT_STREQ(TypeName('Z'), "Unknown");
}

TEST_F(FieldValues, BlockNumberZeroShowsNothing) {
  SelectField(table, kMemo);
  SetMemoBlockNumber(table, 0);
  EXPECT_EQ(Text(kMemo), "");
  SetMemoBlockNumber(table, int64_t{1} << 32 | 9);  // the text shows the low 32 bits
  EXPECT_EQ(MemoBlockNumber(table), (int64_t{1} << 32) | 9);
  EXPECT_EQ(Text(kMemo), "#9");
}

TEST_F(FieldValues, TimesOutsideTheRangeAreInvalid) {
  struct Case { double seconds; const char* text; } cases[] = {
      {-1.0, "#INVALID TIME#"},
      {1e20, "#INVALID TIME#"},
      {NAN, "#INVALID TIME#"},
      {32536850400.0, "#INVALID TIME#"},
      {32536850399.0, "3001-01-20 00:59:59"},
      {32535244800.0, "3001-01-01 11:00:00"},  // past the end of the Windows runtime's own range
      {-0.5, "1970-01-01 03:00:00"},          // truncates to 0
      {1706745600.9, "2024-02-01 03:00:00"},
  };
  for (const auto& c : cases) {
    PutDouble(kTime, c.seconds);
    EXPECT_EQ(Text(kTime), c.text) << c.seconds;
  }
}

TEST_F(FieldValues, StoringCharacterText) {
  Set(kName, "Hi");
  EXPECT_EQ(Stored(kName), (Bytes{0, 2, 'H', 'i', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(Set(kName, "ABCDEFGHIJKLMNO"), "ABCDEFGHIJ");   // 15 into 10 places
  EXPECT_EQ(Set(kName, "  lead"), "  lead");               // leading blanks are kept
  EXPECT_EQ(Edit(kName), "  lead");
  Set(kName, "   ");
  EXPECT_EQ(Stored(kName), (Bytes{0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
  SelectField(table, kName);
  EXPECT_FALSE(IsFieldBlank(table));  // the count bytes are zeros, not blanks
}

// Typed text is stored when the field can hold it, else refused with the
// reason and the field left as it was. The cases run in order on one record:
// a refusal shows the value the case before stored.
TEST_F(FieldValues, StoringTypedTextTakesItOrSaysWhyNot) {
  struct Case { uint32_t field; const char* text; int code; const char* shown; } cases[] = {
      {kQty, "  17", kStoreDone, "         17"},
      {kQty, "abc", kStoreNotNumber, "         17"},
      {kQty, "7x", kStoreNotNumber, "         17"},
      {kQty, "12.7", kStoreTooManyDecimals, "         17"},
      {kQty, "12.000", kStoreDone, "         12"},          // zeros beyond the decimals are none
      {kQty, "2147483648", kStoreTooLarge, "         12"},
      {kQty, "-2147483648", kStoreDone, "-2147483648"},
      {kQty, "", kStoreDone, "          0"},                // empty text clears to the fill byte
      {kBig, "-5", kStoreDone, "                 -5"},
      {kBig, "abc", kStoreNotNumber, "                 -5"},
      {kBig, "9223372036854775808", kStoreTooLarge, "                 -5"},
      {kBig, "-9223372036854775808", kStoreDone, "-9223372036854775808"},
      {kPrice, "-0.5", kStoreDone, "              -0.5000"},
      {kPrice, "922337203685477.5807", kStoreDone, " 922337203685477.5807"},
      {kPrice, "1.23456", kStoreTooManyDecimals, " 922337203685477.5807"},
      {kPrice, "99999999999999999999", kStoreTooLarge, " 922337203685477.5807"},
      {kPrice, "abc", kStoreNotNumber, " 922337203685477.5807"},
      {kPrice, "1.2345", kStoreDone, "               1.2345"},
      // ASCII numbers in the system's layout: right-aligned with the decimals.
      {kCount, "1.5", kStoreDone, "      1.50"},
      {kCount, "-3", kStoreDone, "     -3.00"},
      {kCount, "1.505", kStoreTooManyDecimals, "     -3.00"},
      {kCount, "12345678.5", kStoreTooLarge, "     -3.00"},
      {kCount, "1,5", kStoreNotNumber, "     -3.00"},
      {kRate, "1.5", kStoreDone, "   1.500"},
      {kTime, "2024-02-29 10:00:00", kStoreDone, "2024-02-29 10:00:00"},
      {kTime, "  1999-12-31 23:59:58", kStoreDone, "1999-12-31 23:59:58"},
      {kTime, "3001-01-20 00:59:59", kStoreDone, "3001-01-20 00:59:59"},  // the last second shown
      {kTime, "2024-02-30 10:00:00", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kTime, "2023-13-01 10:00:00", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kTime, "2023-01-01 25:61:00", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kTime, "2024-02-03", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kTime, "2024/02/03 10:00:00", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kTime, "x", kStoreBadDateTime, "3001-01-20 00:59:59"},
      {kWhen, "20240229123456", kStoreDone, "20240229123456"},
      {kWhen, "20240230000000", kStoreBadDateTime, "20240229123456"},
      {kWhen, "00000000000000", kStoreBadDateTime, "20240229123456"},
      {kWhen, "2024", kStoreBadDateTime, "20240229123456"},
      {kWhen, "", kStoreDone, "              "},          // cleared: both words 0
      {kDay, "20250101", kStoreDone, "20250101"},
      {kDay, "20250229", kStoreBadDateTime, "20250101"},
      {kDay, "00001231", kStoreBadDateTime, "20250101"},
      {kDay, "19850001", kStoreBadDateTime, "20250101"},
      {kDay, "x9900x02", kStoreBadDateTime, "20250101"},
      {kStamp, "20240131120000", kStoreDone, "20240131120000"},
      {kStamp, "20240131246100", kStoreBadDateTime, "20240131120000"},
      {kOk, "t", kStoreDone, "T"},
      {kOk, "n", kStoreDone, "N"},
      {kOk, "?", kStoreDone, "?"},
      {kOk, "x", kStoreNotLogical, "?"},
      {kOk, "TRUE", kStoreNotLogical, "?"},
      {kOk, "1", kStoreNotLogical, "?"},
      {kMemo4, "#12", kStoreDone, "#12"},
      {kMemo4, "12", kStoreRefused, "#12"},
  };
  for (const auto& c : cases) {
    SelectField(table, c.field);
    EXPECT_EQ(SetFieldText(table, c.text), c.code) << c.field << " " << c.text;
    EXPECT_EQ(Text(c.field), c.shown) << c.field << " " << c.text;
  }
  EXPECT_EQ(Edit(kPrice), "1.2345");  // the edit text without the leading blanks
}

TEST_F(FieldValues, BinaryTimeWordsOutsideTheCalendarAreInvalid) {
  struct Case { Bytes word; const char* text; } cases[] = {
      {{0x3A, 0x44, 0x1A, 0x00, 0, 0, 0, 0}, "#INVALID TIME#"},                 // day 0 of the count
      {{0x29, 0x5A, 0x25, 0x00, 0x00, 0x5C, 0x26, 0x05}, "#INVALID TIME#"},     // 86400000 ms
      {{0x29, 0x5A, 0x25, 0x00, 0xFF, 0x5B, 0x26, 0x05}, "19900121235959"},     // the last ms
  };
  for (const auto& c : cases) {
    SelectField(table, kWhen);
    std::memcpy(table.recordBuffer + table.currentField->offset, c.word.data(), 8);
    EXPECT_EQ(Text(kWhen), c.text);
  }
}

TEST_F(FieldValues, StoringClearsTheNullBit) {
  SelectField(table, kCount);
  ASSERT_TRUE(IsFieldNull(table));
  EXPECT_EQ(SetFieldText(table, "abc"), kStoreNotNumber);
  EXPECT_TRUE(IsFieldNull(table)) << "a refused value leaves the null bit as it was";
  SetFieldText(table, "3");
  EXPECT_FALSE(IsFieldNull(table));
  EXPECT_EQ(Text(kCount, true), "      3.00");
}

TEST_F(FieldValues, VarCharLengthBit) {
  uint8_t& flags = table.nullFlags[0];
  EXPECT_EQ(Set(kNote, "xyz"), "xyz");
  EXPECT_EQ(Stored(kNote).back(), 3);
  EXPECT_TRUE(flags & 0x04);
  Set(kNote, "0123456789");  // all ten bytes: no length byte
  EXPECT_EQ(Text(kNote), "0123456789");
  EXPECT_FALSE(flags & 0x04);
  SelectField(table, kNote);
  ClearField(table);
  EXPECT_EQ(Stored(kNote), (Bytes{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
  EXPECT_TRUE(flags & 0x04);
  EXPECT_EQ(Text(kNote), "");  // a length byte of 0: nothing in use
}

TEST_F(FieldValues, EditText) {
  EXPECT_EQ(Edit(kQty), "-42");
  EXPECT_EQ(Edit(kBig), "-1234567890123");
  EXPECT_EQ(Edit(kCount), "12.50");          // null check off; leading blanks removed
  EXPECT_EQ(Edit(kRate), "  -1.250");        // F keeps its blanks
  EXPECT_EQ(Edit(kTime), "1970-01-01 03:00:00");
  Set(kName, "ab   ");
  EXPECT_EQ(Edit(kName), "ab");
}

TEST_F(FieldValues, EditTextOfLongFields) {
  TableSpec spec;
  spec.fields = {{"LONG", 'C', 602}, {"WIDE", 'C', 514}, {"FITS", 'C', 513}};
  spec.records.push_back(RecordBytes()
                             .CText(std::string(600, 'x'), 602)
                             .CText(std::string(511, 'y') + "z", 514)
                             .CText(std::string(511, 'w'), 513));
  CloseTable(table);
  OpenSpec(spec, "long.dbf");
  EXPECT_EQ(Text(0).size(), 600u);
  EXPECT_EQ(Edit(0), "TOO LONG TO EDIT!");
  EXPECT_EQ(Edit(1), "TOO LONG TO EDIT!");
  EXPECT_EQ(Edit(2), std::string(511, 'w'));
}

TEST_F(FieldValues, FillBytesAndBlanks) {
  struct Case { uint32_t field; uint8_t fill; } cases[] = {
      {kCount, ' '}, {kBig, 0}, {kMemo, 0}, {kWhen, 0}, {kStamp, ' '},
      {kQty, 0},     {kTime, 0},  {kPrice, 0}, {kFlags, 0},
  };
  PutDouble(kTime, 1.5);
  for (const auto& c : cases) {
    SelectField(table, c.field);
    EXPECT_FALSE(IsFieldBlank(table)) << c.field;
    ClearField(table);
    EXPECT_TRUE(IsFieldBlank(table)) << c.field;
    EXPECT_EQ(Stored(c.field), Bytes(FieldAt(table, c.field)->length, c.fill)) << c.field;
  }
  EXPECT_EQ(Edit(kBig), "0");
  table.currentField = nullptr;
  EXPECT_TRUE(IsFieldBlank(table));
}

TEST_F(FieldValues, NumbersAndTotals) {
  SelectField(table, kCount);
  EXPECT_EQ(FieldScaledNumber(table), 1250);
  EXPECT_DOUBLE_EQ(FieldRealNumber(table), 12.5);
  SelectField(table, kRate);
  EXPECT_EQ(FieldScaledNumber(table), -1250);
  EXPECT_DOUBLE_EQ(FieldRealNumber(table), -1.25);
  SelectField(table, kQty);
  EXPECT_EQ(FieldScaledNumber(table), 0);

  struct Case { uint32_t field; int64_t integer; double real; } cases[] = {
      {kCount, 2 * 1250, 0}, {kQty, 2 * -42, 0}, {kPrice, 2 * 123456, 0},
      {kRate, 2 * -1250, 0}, {kTime, 0, 2 * 1.5}, {kName, 0, 0},
  };
  PutDouble(kTime, 1.5);
  for (const auto& c : cases) {
    FieldTotal total{};
    SelectField(table, c.field);
    AddFieldToTotal(table, &total);
    AddFieldToTotal(table, &total);
    if (TotalIsReal(*table.currentField)) EXPECT_DOUBLE_EQ(total.real, c.real) << c.field;
    else EXPECT_EQ(total.integer, c.integer) << c.field;
  }
}

TEST_F(FieldValues, ScaledNumberWalk) {
  TableSpec spec;
  spec.fields = {{"N", 'N', 5, 2}, {"W", 'N', 22, 1}};
  struct Case { const char* text; int64_t scaled; double real; } cases[] = {
      {" 12.5", 1250, 12.5}, {"12   ", 12, 12}, {"-1.25", -125, -1.25}, {"  +.5", 50, 0.5},
      {"1x2  ", 1, 1},       {"     ", 0, 0},   {"1.2.3", 1230, 1.2},
  };
  for (const auto& c : cases) spec.records.push_back(RecordBytes().Text(c.text, 5).Text("1234567890.5", 22));
  CloseTable(table);
  OpenSpec(spec, "n.dbf");
  uint32_t n = 1;
  for (const auto& c : cases) {
    ASSERT_EQ(ReadRecord(table, n++), kRecordOk);
    SelectField(table, 0);
    EXPECT_EQ(FieldScaledNumber(table), c.scaled) << c.text;
    EXPECT_DOUBLE_EQ(FieldRealNumber(table), c.real) << c.text;
  }
  SelectField(table, 1);  // 21 characters or more: summed as a double
  FieldTotal total{};
  AddFieldToTotal(table, &total);
  EXPECT_DOUBLE_EQ(total.real, 1234567890.5);
}

// Integer totals are checked: a value or a sum beyond 64 bits is reported,
// never wrapped into a plausible number; N of length 8 adds its stored value.
TEST_F(FieldValues, IntegerTotalsReportOverflow) {
  TableSpec spec;
  spec.fields = {{"N20", 'N', 20, 0}, {"N8", 'N', 8, 2}, {"Y", 'Y', 8}, {"I", 'I', 4}, {"N5", 'N', 5, 2}};
  spec.records.push_back(RecordBytes()
                             .Text("99999999999999999999", 20)  // 20 digits: beyond 64 bits itself
                             .I64(INT64_MAX / 2 + 1)
                             .I64(INT64_MIN / 2)
                             .I32(INT32_MIN)
                             .Text(" 12.5", 5));
  CloseTable(table);
  OpenSpec(spec, "o.dbf");
  const struct {
    uint32_t field;
    bool firstFits, secondFits;  // adding the value once, then twice
    int64_t total;               // after the first addition
  } cases[] = {
      {0, false, false, 0},
      {1, true, false, INT64_MAX / 2 + 1},
      {2, true, true, INT64_MIN / 2},  // twice is exactly INT64_MIN
      {3, true, true, INT32_MIN},
      {4, true, true, 1250},
  };
  for (const auto& c : cases) {
    SelectField(table, c.field);
    FieldTotal total{};
    EXPECT_EQ(AddFieldToTotal(table, &total), c.firstFits) << c.field;
    if (c.firstFits) EXPECT_EQ(total.integer, c.total) << c.field;
    EXPECT_EQ(c.firstFits && AddFieldToTotal(table, &total), c.secondFits) << c.field;
  }
  int64_t value = 0;
  SelectField(table, 0);
  EXPECT_FALSE(FieldScaledNumberChecked(table, &value));
  SelectField(table, 4);
  EXPECT_TRUE(FieldScaledNumberChecked(table, &value));
  EXPECT_EQ(value, 1250);
}

// Numbers of 19 or 20 digits, or scaled past 64 bits by the decimals,
// saturate instead of wrapping to a number of the wrong sign in 64 bits, and
// read exactly in the totals' 128 bits (past the 19 digits a 64-bit word
// always holds).
TEST_F(FieldValues, ScaledNumbersSaturate) {
  TableSpec spec;
  spec.fields = {{"N", 'N', 20, 0}, {"S", 'N', 20, 4}};
  struct Case {
    const char* plain;
    const char* scaled;
    int64_t plainValue;
    int64_t scaledValue;
    const char* scaledWide;  // the scaled field's 128-bit units as text
  } cases[] = {
      {"99999999999999999999", "9999999999999999.999", INT64_MAX, INT64_MAX, "9999999999999999.9990"},  // digits overflow
      {"-9999999999999999999", "-999999999999999.999", INT64_MIN, INT64_MIN, "-999999999999999.9990"},  // the scaling overflows
      {" 9223372036854775807", " 922337203685477.580", INT64_MAX, 9223372036854775800, "922337203685477.5800"},  // fits
      {"-9223372036854775808", "  922337203685477.59", INT64_MIN, INT64_MAX, "922337203685477.5900"},
  };
  for (const auto& c : cases) spec.records.push_back(RecordBytes().Text(c.plain, 20).Text(c.scaled, 20));
  CloseTable(table);
  OpenSpec(spec, "big.dbf");
  uint32_t n = 1;
  const auto wide = [this](uint8_t decimals) {
    FieldNumber number;
    EXPECT_EQ(ReadFieldNumber(table, &number), kNumberRead);
    char text[kWideTextSize];
    WideText(number.units, decimals, text);
    return std::string(text);
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ReadRecord(table, n++), kRecordOk);
    SelectField(table, 0);
    EXPECT_EQ(FieldScaledNumber(table), c.plainValue) << c.plain;
    std::string plain = c.plain;
    plain.erase(0, plain.find_first_not_of(' '));
    EXPECT_EQ(wide(0), plain);
    SelectField(table, 1);
    EXPECT_EQ(FieldScaledNumber(table), c.scaledValue) << c.scaled;
    EXPECT_EQ(wide(4), c.scaledWide);
  }
}

TEST_F(FieldValues, BinaryValuesStayInsideShortFields) {
  TableSpec spec;
  spec.fields = {{"I", 'I', 2}, {"M", 'M', 1}, {"B", 'B', 3}, {"C", 'C', 1, 0, 0x02}, {"AFTER", 'C', 6},
                 NullFlagsSpec(1)};
  spec.records.push_back(RecordBytes().Raw({0x01, 0x02}).Raw({5}).Fill(3, 0).Raw({'q'})
                             .CText("keep", 6).Raw({0}));
  CloseTable(table);
  OpenSpec(spec, "short.dbf");
  EXPECT_EQ(Text(0), "        513");  // two bytes and zeros
  EXPECT_EQ(Text(1), "#5");
  Set(0, "70000");
  Set(1, "#300");
  Set(2, "2024-01-01 00:00:00");
  Set(3, "wide text");
  EXPECT_EQ(Stored(0), (Bytes{0x70, 0x11}));
  EXPECT_EQ(Stored(1), (Bytes{0x2C}));
  EXPECT_EQ(Stored(3), (Bytes{'q'}));     // no room for the count bytes: unchanged
  EXPECT_EQ(Text(4), "keep");
}

}  // namespace
