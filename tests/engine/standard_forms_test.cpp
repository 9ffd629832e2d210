// Values of standard tables in both directions: the text of each stored
// form, storing typed text (numbers refused rather than cut, the null bit
// cleared), clearing, the versions taken for Visual FoxPro, memo block
// numbers in their three spellings, numbers that are no numbers in totals,
// and CreateTable writing standard descriptors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/standard_forms.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"
#include "engine_test.h"

namespace {

// Copies the characters without a terminating zero, so the result is as long as the text and must
// already have the blanks that fill the field: "  1.50" gives six bytes for an N 6.2.
Bytes Field(std::string_view text) { return Bytes(text.begin(), text.end()); }
// Shifts the bits out lowest byte first, so the result is little-endian whatever the host's byte
// order. 2.5 has the bits 0x4004000000000000 and gives 00 00 00 00 00 00 04 40.
Bytes Double(double d) {
  Bytes b(8);
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
  return b;
}

// Tests that need one stored value go through OpenOne, which builds a table file around the bytes
// and opens it in the fixture's own table. The reference it returns is that shared table, so the
// next OpenOne replaces what an earlier one gave.
class StandardFormsTest : public EngineTest {
 protected:
  // A one-field standard table holding bytes; the field is current.
  DbfTable& OpenOne(const FieldSpec& field, const Bytes& bytes, uint8_t version) {
    TableSpec spec;
    spec.version = version;
    spec.standard = true;
    spec.fields = {field};
    // The blank is the deletion flag in front of the fields, which is why the single field starts
    // at offset 1 of the record buffer.
    Bytes record{' '};
    record.insert(record.end(), bytes.begin(), bytes.end());
    spec.records = {record};
    // The tests call this in loops on the same table object and the same file name, so the table
    // of the round before is closed before its file is rewritten.
    CloseTable(table);
    // The layout is forced, not left to detection, because the bytes under test may be odd on
    // purpose. Callers use the field without a ReadRecord, so they rely on the open leaving the
    // one record in recordBuffer.
    OpenTableAs(table, Put("one.dbf", TableBytes(spec)).c_str(), 0, kLayoutForceStandard);
    SelectField(table, 0);
    return table;
  }
};

// Copies the current field's bytes out of the record buffer, so a field must have been selected
// before. It shows what SetFieldText or ClearField left in memory, not what the file holds.
Bytes Stored(const DbfTable& t) {
  const uint8_t* p = t.recordBuffer + t.currentField->offset;
  return Bytes(p, p + t.currentField->length);
}

// The bytes are the field exactly as stored, filled to its length; text is what FieldText must
// give for them under that version, since the version decides how types such as B are read.
struct TextCase {
  const char* what;
  FieldSpec field;
  Bytes bytes;
  uint8_t version;
  const char* text;
};

TEST_F(StandardFormsTest, TextOfEachForm) {
  const TextCase cases[] = {
      {"C without its trailing blanks", {"C", 'C', 10}, Field("Hello     "), 0x03, "Hello"},
      {"C keeps leading blanks", {"C", 'C', 8}, Field("  lead  "), 0x03, "  lead"},
      {"N of length 8 as stored", {"N", 'N', 8}, Field("     -12"), 0x03, "     -12"},
      {"N with decimals as stored", {"N", 'N', 6, 2}, Field("  1.50"), 0x03, "  1.50"},
      {"an overflowed N as stored", {"N", 'N', 5}, Field("*****"), 0x03, "*****"},
      {"F with a comma as stored", {"F", 'F', 8, 3}, Field("   1,500"), 0x03, "   1,500"},
      {"M10 with leading blanks", {"M", 'M', 10}, Field("         5"), 0x83, "#5"},
      {"M10 with leading zeros", {"M", 'M', 10}, Field("0000000005"), 0x83, "#5"},
      {"M10 blank: no memo", {"M", 'M', 10}, Field("          "), 0x83, ""},
      {"M10 zero: no memo", {"M", 'M', 10}, Field("0000000000"), 0x83, ""},
      {"M10 not a number: no memo", {"M", 'M', 10}, Field("  12ab    "), 0x83, ""},
      {"M4 of Visual FoxPro", {"M", 'M', 4}, Bytes{7, 1, 0, 0}, 0x30, "#263"},
      {"G10 referring to its object", {"G", 'G', 10}, Field("        12"), 0x83, "General"},
      {"B double 0.1", {"B", 'B', 8}, Double(0.1), 0x30, "0.1"},
      {"B double 1e300", {"B", 'B', 8}, Double(1e300), 0x30, "1e+300"},
      {"B double -0", {"B", 'B', 8}, Double(-0.0), 0x30, "-0"},
      {"B smallest double", {"B", 'B', 8}, Double(5e-324), 0x30, "5e-324"},
      {"B 17 digits", {"B", 'B', 8}, Double(0.1 + 0.2), 0x30, "0.30000000000000004"},
      {"B whole number", {"B", 'B', 8}, Double(1623456789.0), 0x30, "1623456789"},
      {"B whole negative", {"B", 'B', 8}, Double(-7.0), 0x30, "-7"},
      {"B whole, ends in 0", {"B", 'B', 8}, Double(100.0), 0x30, "100"},
      {"B whole, shorter with an exponent", {"B", 'B', 8}, Double(1e15), 0x30, "1e+15"},
      {"B 2^53 + 2", {"B", 'B', 8}, Double(9007199254740994.0), 0x30, "9007199254740994"},
      {"B of dBase: a reference as stored", {"B", 'B', 10}, Field("        14"), 0x03, "        14"},
      {"D as stored", {"D", 'D', 8}, Field("20240131"), 0x03, "20240131"},
      {"I as in the system's layout", {"I", 'I', 4}, Bytes{0xFB, 0xFF, 0xFF, 0xFF}, 0x30, "         -5"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    DbfTable& t = OpenOne(c.field, c.bytes, c.version);
    // Stops here if the table was not taken as standard, since the expected texts hold for that
    // layout.
    ASSERT_EQ(t.layout, kLayoutStandard);
    char text[kFieldTextSize];
    FieldText(t, text, true);
    EXPECT_STREQ(text, c.text);
    // A shown value that is typed back stores the same bytes.
    if (c.field.type != 'M' && c.field.type != 'I' && std::strchr(c.text, '*') == nullptr &&
        std::strchr(c.text, ',') == nullptr && c.text[0] != '\0') {
      // The condition leaves out values that cannot make the round trip: stars and commas are
      // refused as numbers, an empty text carries no value, and a memo number comes back with
      // leading blanks, so 0000000005 would not return as it was. The G field stays in: typing
      // "General" back has to leave its reference to block 12 alone.
      EXPECT_EQ(SetFieldText(t, text), kStoreDone);
      EXPECT_EQ(Stored(t), c.bytes);
    }
  }
}

// A row that leaves out the last two members is a dBase table (0x03) whose text is accepted. A
// refused row sets stored to null and has to name its version as well to reach the refusal code.
struct StoreCase {
  const char* what;
  FieldSpec field;
  const char* text;
  const char* stored;  // null: refused with the reason, the field unchanged
  uint8_t version = 0x03;
  int refused = kStoreDone;
};

// Covers both outcomes of SetFieldText: an accepted text fills the whole field, a refused one
// gives its reason and changes no byte. For N 8.2, "3.5" becomes "3.50" behind four blanks, while
// "123456.78" needs nine characters and is refused as too large instead of being cut. Text for a C
// field is cut, as "toolo" shows.
TEST_F(StandardFormsTest, StoringTypedText) {
  const StoreCase cases[] = {
      {"C padded with blanks", {"C", 'C', 5}, "ab", "ab   "},
      {"C cut to its length", {"C", 'C', 5}, "toolongtext", "toolo"},
      {"N padded to its decimals", {"N", 'N', 8, 2}, "3.5", "    3.50"},
      {"N negative", {"N", 'N', 8, 2}, "-0.5", "   -0.50"},
      {"N with a plus and blanks", {"N", 'N', 8, 2}, " +7 ", "    7.00"},
      {"N minus zero", {"N", 'N', 8, 2}, "-0", "    0.00"},
      {"N trailing zeros beyond the decimals", {"N", 'N', 8, 2}, "12.340", "   12.34"},
      {"N filling the width", {"N", 'N', 8, 2}, "99999.99", "99999.99"},
      {"N too many decimals", {"N", 'N', 8, 2}, "12.345", nullptr, 0x03, kStoreTooManyDecimals},
      {"N too wide", {"N", 'N', 8, 2}, "123456.78", nullptr, 0x03, kStoreTooLarge},
      {"N too wide by its sign", {"N", 'N', 4}, "-1234", nullptr, 0x03, kStoreTooLarge},
      {"N with an exponent", {"N", 'N', 8, 2}, "1e5", nullptr, 0x03, kStoreNotNumber},
      {"N not a number", {"N", 'N', 8, 2}, "abc", nullptr, 0x03, kStoreNotNumber},
      {"N with a comma", {"N", 'N', 8, 2}, "1,5", nullptr, 0x03, kStoreNotNumber},
      {"N8 integer", {"N", 'N', 8}, "12345678", "12345678"},
      {"N8 one digit too many", {"N", 'N', 8}, "123456789", nullptr, 0x03, kStoreTooLarge},
      {"N without decimals takes no fraction", {"N", 'N', 5}, "1.5", nullptr, 0x03, kStoreTooManyDecimals},
      {"N of 20 digits", {"N", 'N', 20}, "12345678901234567890", "12345678901234567890"},
      {"F", {"F", 'F', 5, 1}, "-9.9", " -9.9"},
      {"M10 block with leading blanks", {"M", 'M', 10}, "#42", "        42", 0x83},
      {"M10 block 0 is no memo", {"M", 'M', 10}, "#0", "          ", 0x83},
      {"M10 without #", {"M", 'M', 10}, "42", nullptr, 0x83, kStoreRefused},
      {"M4 block", {"M", 'M', 4}, "#42", "\x2A\x00\x00\x00", 0x30},
      {"B double refused", {"B", 'B', 8}, "1,5", nullptr, 0x30, kStoreNotNumber},
      {"B double takes no nan", {"B", 'B', 8}, "nan", nullptr, 0x30, kStoreNotNumber},
      {"B double takes no inf", {"B", 'B', 8}, "-inf", nullptr, 0x30, kStoreNotNumber},
      {"B double too large", {"B", 'B', 8}, "1e999", nullptr, 0x30, kStoreTooLarge},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No expected value contains '#', so a padding byte that was not written shows up, and a
    // refused text must leave the whole run of them in place.
    Bytes before(c.field.length, '#');
    DbfTable& t = OpenOne(c.field, before, c.version);
    const int code = SetFieldText(t, c.text);
    if (c.stored == nullptr) {
      EXPECT_EQ(code, c.refused);
      EXPECT_EQ(Stored(t), before);
    } else {
      EXPECT_EQ(code, kStoreDone);
      // The length comes from the field and not from a terminating zero, because the M4 value 2A
      // 00 00 00 (block 42) holds zeros itself. Each stored literal must therefore have at least
      // as many characters as its field is long.
      EXPECT_EQ(Stored(t), Bytes(c.stored, c.stored + c.field.length));
    }
  }
}

// Takes doubles through text and back, where one digit too few would change the last bits: a third
// has no finite binary or decimal form, and 1.7976931348623157e308 is the largest finite double.
TEST_F(StandardFormsTest, DoublesReadBackExactly) {
  DbfTable& t = OpenOne({"B", 'B', 8}, Double(0), 0x30);
  for (double d : {0.1, 1.0 / 3, -2.5e-300, 1.7976931348623157e308, 123456789.125}) {
    char text[kFieldTextSize];
    // Puts each value straight into the open record behind the deletion flag, so one table serves
    // the whole loop. The temporary from Double lives until the end of this statement, long enough
    // for the copy.
    std::memcpy(t.recordBuffer + 1, Double(d).data(), 8);
    FieldText(t, text, false);
    ASSERT_EQ(SetFieldText(t, text), kStoreDone) << text;
    EXPECT_EQ(Stored(t), Double(d)) << text;
  }
}

// What counts as empty depends on type, length and version together: an M of 10 characters becomes
// blanks, an M of 4 bytes becomes zeros, and B follows the same split by its length in a dBase
// table.
TEST_F(StandardFormsTest, ClearingGivesTheStandardEmptyValue) {
  struct { FieldSpec field; uint8_t version; Bytes empty; } cases[] = {
      {{"C", 'C', 4}, 0x03, Field("    ")},
      {{"N", 'N', 8}, 0x03, Field("        ")},
      {{"M", 'M', 10}, 0x83, Field("          ")},
      {{"M", 'M', 4}, 0x30, Bytes(4, 0)},
      {{"B", 'B', 8}, 0x30, Bytes(8, 0)},
      // Object references outside Visual FoxPro: a u32 block is 0 when empty.
      {{"G", 'G', 4}, 0x03, Bytes(4, 0)},
      {{"B", 'B', 4}, 0x03, Bytes(4, 0)},
      {{"B", 'B', 10}, 0x03, Field("          ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.field.type) + std::to_string(c.field.length));
    // The field starts full of '1', which is neither a blank nor a zero byte, so a byte that
    // ClearField misses is seen in either kind of empty value.
    DbfTable& t = OpenOne(c.field, Bytes(c.field.length, '1'), c.version);
    ClearField(t);
    EXPECT_EQ(Stored(t), c.empty);
    // The clearing and the test for blankness must agree on the form, or a field just cleared
    // would still count as filled.
    EXPECT_TRUE(IsFieldBlank(t));
  }
}

// A null field of a standard Visual FoxPro table that is given a value, by
// whichever form stores it, is null no more once the record is written and
// read again; an emptied one neither.
TEST_F(StandardFormsTest, StoringAValueClearsTheNullBit) {
  // Flag 0x02 makes each field nullable. The second row stores an empty text, which must show as
  // "" and no longer as "Null".
  const struct { FieldSpec field; const char* text; const char* shown; } cases[] = {
      {{"C", 'C', 5, 0, 0x02}, "ab", "ab"},
      {{"C", 'C', 5, 0, 0x02}, "", ""},
      {{"N", 'N', 6, 2, 0x02}, "1.5", "  1.50"},
      {{"D", 'D', 8, 0, 0x02}, "20241231", "20241231"},
      {{"I", 'I', 4, 0, 0x02}, "7", "          7"},
      {{"B", 'B', 8, 0, 0x02}, "2.5", "2.5"},
      {{"L", 'L', 1, 0, 0x02}, "T", "T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.field.type) + " <" + c.text + ">");
    TableSpec spec;
    spec.version = 0x30;
    spec.standard = true;
    spec.fields = {c.field, NullFlagsSpec(1)};
    spec.records = {RecordBytes().Fill(c.field.length, c.field.type == 'I' || c.field.type == 'B' ? 0 : ' ')
                        .Raw({0x01})};
    CloseTable(table);
    const std::string path = Put("null.dbf", TableBytes(spec));
    ASSERT_EQ(OpenTableAs(table, path.c_str(), 0, kLayoutForceStandard), kOpenReadWrite);
    SelectField(table, 0);
    // Without this the test could pass on a field that was never null.
    ASSERT_TRUE(IsFieldNull(table));
    ASSERT_EQ(SetFieldText(table, c.text), kStoreDone);
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    // Closing and opening again makes the checks below read the file, so a bit cleared only in the
    // record buffer would not be enough.
    CloseTable(table);
    ASSERT_EQ(OpenTableAs(table, path.c_str(), 0, kLayoutForceStandard), kOpenReadWrite);
    SelectField(table, 0);
    char text[kFieldTextSize];
    // The null check is on, so a bit still set would give "Null" here in place of the value.
    FieldText(table, text, true);
    EXPECT_STREQ(text, c.shown);
    EXPECT_EQ(Contents(path).back() & 0x01, 0) << "the null bit in _NullFlags";
  }
}

// Each version byte names its family: the three Visual FoxPro versions read
// B as a double and find their memos in a FoxPro memo file.
TEST_F(StandardFormsTest, EveryVisualFoxProVersionIsTakenForOne) {
  // 0x2F and 0x33 lie directly outside the three accepted versions and catch a range that is one
  // too wide. A memo kind of -1 stands for a version that names no memo file.
  const struct { uint8_t version; bool visualFoxPro; int memoKind; } cases[] = {
      {0x30, true, kMemoFoxPro},  {0x31, true, kMemoFoxPro},  {0x32, true, kMemoFoxPro},
      {0x2F, false, -1},          {0x33, false, -1},          {0x03, false, -1},
      {0x83, false, kMemoDbase3}, {0x8B, false, kMemoDbase4}, {0xF5, false, kMemoFoxPro},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version));
    EXPECT_EQ(IsVisualFoxPro(c.version), c.visualFoxPro);
    EXPECT_EQ(MemoKindOfVersion(c.version), c.memoKind);
    if (!c.visualFoxPro) continue;
    MemoBytes memo(kMemoFoxPro, 64);
    // Add returns the block at which the text starts, and the record below stores that number, so
    // the M field and the memo file agree.
    const uint32_t block = memo.Add("fox");
    TableSpec spec;
    spec.version = c.version;
    spec.standard = true;
    spec.fields = {{"NOTE", 'M', 4}, {"RATE", 'B', 8}};
    // The record is the deletion flag, four bytes of block number and eight bytes of double, 13 in
    // all, in the order of the two fields.
    Bytes record = RecordBytes().I32(static_cast<int32_t>(block));
    const Bytes rate = Double(2.5);
    record.insert(record.end(), rate.begin(), rate.end());
    spec.records = {record};
    CloseTable(table);
    const std::string path = Put("vfp.dbf", TableBytes(spec));
    // OpenMemo below gets just the table's path, so it has to find this file by the table's name,
    // vfp.
    Put("vfp.FPT", memo.bytes());
    ASSERT_EQ(OpenTableAs(table, path.c_str(), 0, kLayoutForceStandard), kOpenReadWrite);
    ASSERT_EQ(OpenMemo(table, path.c_str(), nullptr), kMemoOpen);
    SelectField(table, 0);
    const std::string out = Path("memo.txt");
    ASSERT_EQ(ExportMemo(table, out.c_str(), nullptr), kMemoDone);
    EXPECT_EQ(Contents(out), Field("fox"));
    SelectField(table, 1);
    char text[kFieldTextSize];
    FieldText(table, text, false);
    EXPECT_STREQ(text, "2.5");
  }
}

// In a ten-character M field the number is written as text, right-aligned behind blanks, and reads
// back as the same number. Block 0 becomes ten blanks, the stored form of having no memo.
TEST_F(StandardFormsTest, MemoWriteBackStoresTheBlockInTheFieldsForm) {
  DbfTable& t = OpenOne({"M", 'M', 10}, Field("          "), 0x83);
  SetMemoBlockNumber(t, 123);
  EXPECT_EQ(Stored(t), Field("       123"));
  EXPECT_EQ(MemoBlockNumber(t), 123);
  SetMemoBlockNumber(t, 0);
  EXPECT_EQ(Stored(t), Field("          "));
}

// Tells three kinds of stored text apart: numbers that add to the total, text that is marked
// unreadable and adds nothing, and blanks, which add nothing either but are not marked.
TEST_F(StandardFormsTest, NumbersThatAreNoNumbersCountAsNone) {
  // The same text numbers in both layouts: in this system's own an N field
  // of another length than 8 is text too, and "1,5" must not add 1.
  for (const bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "standard" : "system");
    CloseTable(table);
    TableSpec spec;
    spec.version = 0x03;
    spec.standard = standard;
    spec.fields = {{"N", 'N', 6, 1}};
    for (const char* v : {"  12.0", "******", "  1,5 ", "      ", "  -2.0"})
      spec.records.push_back(RecordBytes().Text(v, 6));
    DbfTable& t = OpenSpec(spec, standard ? "standard.dbf" : "system.dbf");
    // The layout is detected here and not forced, so this makes sure that each round really tests
    // the one it names.
    ASSERT_EQ(t.layout, standard ? kLayoutStandard : kLayoutSystem);
    const bool unreadable[] = {false, true, true, false, false};
    FieldTotal total{};
    for (uint32_t n = 1; n <= 5; ++n) {
      ASSERT_EQ(ReadRecord(t, n), kRecordOk);
      SelectField(t, 0);
      EXPECT_EQ(IsUnreadableNumber(t), unreadable[n - 1]) << n;
      AddFieldToTotal(t, &total);
    }
    // With one decimal the total counts tenths: 12.0 gives 120 and -2.0 gives -20, together 100.
    // Had "1,5" been read as 1, the sum would be 110.
    EXPECT_EQ(total.integer, 100);  // in tenths
  }
}

// Each row becomes a record of one N 6.2 field. Six plain blanks are an empty field, but two
// blanks before a NUL are unreadable, as the last row shows; the 12 behind that NUL does not
// count.
TEST_F(StandardFormsTest, WhatReadsAsANumberIsDecidedByTheStoredShape) {
  // A sign, digits, a point and digits (one digit at least), blanks around;
  // a NUL ends the text, and a text that begins with one is none.
  const struct { std::string_view stored; bool unreadable; } cases[] = {
      {"     +", true},  {"     -", true},  {"     .", true},       {"    -.", true},
      {"    5.", false}, {"    .5", false}, {"  1 2 ", true},       {"12    ", false},
      {std::string_view("1\0xx\0\0", 6), false},                  {std::string_view("\0\0\0\0\0\0", 6), true},
      {"   1e5", true},  {"   +-1", true},  {" 1.2.3", true},       {"  - 1 ", true},
      {"    -0", false}, {"+12.50", false}, {std::string_view("  \0 12", 6), true},
  };
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"N", 'N', 6, 2}};
  // The rows with a NUL inside give string_view its length, since a plain literal would end at the
  // first NUL and lose the bytes behind it.
  for (const auto& c : cases) spec.records.push_back(RecordBytes().Text(c.stored, 6));
  DbfTable& t = OpenSpec(spec, "shapes.dbf");
  // Record numbers start at 1 and the rows at 0, hence the n - 1 below.
  for (uint32_t n = 1; n <= std::size(cases); ++n) {
    ASSERT_EQ(ReadRecord(t, n), kRecordOk);
    SelectField(t, 0);
    EXPECT_EQ(IsUnreadableNumber(t), cases[n - 1].unreadable) << n;
  }
}

// Type B has two meanings, chosen by the version. The ten-character B of a 0x03 table holds "14"
// as a block number and must not reach the total; the double of a 0x30 table adds its 2.5 to the
// real part, not to the integer one.
TEST_F(StandardFormsTest, TotalsAddDoublesOfVisualFoxProOnly) {
  FieldTotal total{};
  AddFieldToTotal(OpenOne({"B", 'B', 10}, Field("        14"), 0x03), &total);
  EXPECT_EQ(total.real, 0.0) << "a dBase B field is a block reference";
  AddFieldToTotal(OpenOne({"B", 'B', 8}, Double(2.5), 0x30), &total);
  EXPECT_EQ(total.real, 2.5);
}

// Copies a model's fields into a new table, checks the written descriptor bytes, then opens the
// file again without forcing a layout, so the bytes must also be recognised as standard. The new
// table has no records.
TEST_F(StandardFormsTest, CreateTableWritesStandardDescriptors) {
  TableSpec spec;
  spec.version = 0x30;
  spec.standard = true;
  spec.codePageMark = 0xC9;
  spec.fields = {{"LONG", 'C', 300}, {"PRICE", 'N', 10, 2, 0x02}, {"NOTE", 'M', 4}, NullFlagsSpec(1)};
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  spec.records = {RecordBytes().Text("x", 300).Text("      1.50", 10).Le(0, 4).Raw({0})};
  DbfTable& model = OpenSpec(spec, "model.dbf");

  DbfTable made;
  // The null name lets each copy keep the name of the field it comes from. _NullFlags is copied
  // like the others, so AddNullFlagsField is not called.
  for (const FieldDesc* f = model.firstField; f != nullptr; f = f->next) ASSERT_TRUE(AddFieldCopy(made, *f, nullptr));
  const std::string path = Path("made.dbf");
  ASSERT_EQ(CreateTable(made, path.c_str(), 0x30, &model), kCreateDone);
  EXPECT_EQ(made.layout, kLayoutStandard);
  CloseTable(made);

  const Bytes b = Contents(path);
  // 32 header bytes, four descriptors of 32, a tail of 264 and the end byte make 425.
  ASSERT_EQ(b.size(), 32u + 4 * 32 + 264 + 1);  // and the end byte
  EXPECT_EQ(b[28], 0x02);  // has a memo
  EXPECT_EQ(b[29], 0xC9);  // the model's code page mark
  // LONG: offset 1, length 300 as 0x2C and high byte 1.
  EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 51), (Bytes{1, 0, 0, 0, 0x2C, 0x01, 0}));
  // PRICE: offset 301, length 10, decimals 2 at 17, nullable at 18.
  EXPECT_EQ(Bytes(b.begin() + 76, b.begin() + 84), (Bytes{0x2D, 0x01, 0, 0, 10, 2, 0x02, 0}));
  // _NullFlags: 0x05 at byte 18.
  EXPECT_EQ(b[128 + 18], 0x05);
  // 160 is 32 + 4 * 32, the first byte behind the descriptors, where the tail begins with its
  // terminator.
  EXPECT_EQ(b[160], 0x0D);

  DbfTable reopened;
  ASSERT_EQ(OpenTable(reopened, path.c_str(), 1), kOpenReadOnly);
  EXPECT_EQ(reopened.layout, kLayoutStandard);
  // The two length bytes 0x2C and 0x01 have to be joined again to 0x012C, which is 300; the low
  // byte alone would give 44.
  EXPECT_EQ(FieldAt(reopened, 0)->length, 300);
  EXPECT_EQ(FieldAt(reopened, 1)->decimals, 2);
  CloseTable(reopened);
}

// A C field can put the high byte of its length where other types keep their decimals, which is
// how LONG gets its 300 above. A V field of 300 has no such second byte, so the creation is
// refused.
TEST_F(StandardFormsTest, AFieldBeyondOneLengthByteCannotBeStandard) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"V", 'V', 300}};
  spec.records = {RecordBytes().Fill(300, ' ')};
  DbfTable& model = OpenSpec(spec);
  DbfTable made;
  ASSERT_TRUE(AddFieldCopy(made, *model.firstField, nullptr));
  // No model is passed below, so the layout is asked for on the new table itself, after its field
  // was copied.
  made.layout = kLayoutStandard;
  EXPECT_EQ(CreateTable(made, Path("made.dbf").c_str(), 0x30, nullptr), kCreateBadFields);
  CloseTable(made);
}

}  // namespace
