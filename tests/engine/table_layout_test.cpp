// The layout decision at open: both readings tried, the evidence of the
// descriptors and of the sample, the sample's limits, forced choices, the
// dBase 7 refusal, reading a table again in the other layout, and the
// tables of examples/ staying in the system's own layout.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/field_values.h"
#include "engine/table_layout.h"
#include "engine_test.h"

namespace {

using TableLayoutTest = EngineTest;

// A standard table: blank-padded C and ASCII numbers.
TableSpec StandardPeople(uint32_t records = 3) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 5}};
  // The quantity is three blanks, one digit and a zero, always five characters, since i % 10 keeps
  // the number to a single digit.
  for (uint32_t i = 1; i <= records; ++i)
    spec.records.push_back(RecordBytes().Text("name" + std::to_string(i), 10).Text("   " + std::to_string(i % 10) + "0", 5));
  return spec;
}

// The same fields in the system's own forms.
TableSpec SystemPeople(uint32_t records = 3) {
  // Called with 0 to take over only the version and the fields. The records are then written with
  // CText, which puts a count in front of the characters where the standard form has blanks behind
  // them.
  TableSpec spec = StandardPeople(0);
  spec.standard = false;
  for (uint32_t i = 1; i <= records; ++i)
    spec.records.push_back(RecordBytes().CText("name" + std::to_string(i), 10).Text("   10", 5));
  return spec;
}

// A code of 0 stands for success and is not what the open returns: the test turns it into
// kOpenReadOnly. The layout is compared only in that case.
struct LayoutCase {
  const char* what;
  std::function<TableSpec()> spec;
  uint8_t choice;
  int code;
  uint8_t layout;  // when the code is a success
};

TEST_F(TableLayoutTest, DecisionTable) {
  // Makes a new maker of specs from an existing one and a change to it. Both are captured by value
  // because the result is stored in the case table and called after with has returned.
  auto with = [](std::function<TableSpec()> base, std::function<void(TableSpec&)> change) {
    return [base, change] {
      TableSpec spec = base();
      change(spec);
      return spec;
    };
  };
  // Decimals at byte 17 make the system reading's length 522: only the standard one fits.
  auto decimals = [] {
    TableSpec spec;
    spec.version = 0x03;
    spec.standard = true;
    spec.fields = {{"PRICE", 'N', 10, 2}};
    spec.records = {RecordBytes().Text("      3.50", 10)};
    return spec;
  };
  // No C field: N of length 8 and M of length 10 as digits or blanks.
  auto digits = [] {
    TableSpec spec;
    spec.version = 0x83;
    spec.standard = true;
    spec.fields = {{"N8", 'N', 8}, {"NOTE", 'M', 10}};
    spec.records = {RecordBytes().Text("      12", 8).Text("         3", 10),
                    RecordBytes().Text("        ", 8).Text("          ", 10)};
    return spec;
  };
  auto binaryDigits = [] {
    TableSpec spec;
    spec.version = 0x83;
    spec.fields = {{"N8", 'N', 8}, {"NOTE", 'M', 10}};
    // The records are 8 bytes for N8 and 10 for NOTE, of which the binary block number uses the
    // first eight and zeros fill the other two.
    spec.records = {RecordBytes().I64(12).I64(3).Fill(2, 0)};
    return spec;
  };
  // Visual FoxPro: I and _NullFlags only; nothing in the records tells.
  auto nullFlags = [](bool standard) {
    return [standard] {
      TableSpec spec;
      spec.version = 0x30;
      spec.standard = standard;
      // The first field is nullable, which is why the table has a _NullFlags field. Neither an
      // integer nor a flag byte looks different in the two layouts, so only the place of the mark
      // in the descriptor can decide.
      spec.fields = {{"I", 'I', 4, 0, 0x02}, NullFlagsSpec(1)};
      spec.tail = Bytes(264, 0);
      spec.tail[0] = 0x0D;
      spec.records = {RecordBytes().I32(7).Raw({0})};
      return spec;
    };
  };
  // Records 1 … deleted are deleted; the sample ends before the live ones.
  auto pastTheSample = [](uint32_t deleted, uint16_t width) {
    return [deleted, width] {
      TableSpec spec;
      spec.version = 0x03;
      spec.standard = true;
      // The width decides which limit is met first. With 2047 a record has 2048 bytes and 64 KiB
      // hold exactly 32 of them, so the first live record is out of reach after 32 deleted ones
      // and within reach after 31. With 10 the limit of 64 records comes first.
      spec.fields = {{"NAME", 'C', width}};
      // Three live records follow the deleted ones, so the evidence for the standard layout is in
      // the file in every case, and only the sample's limit decides whether it is seen.
      for (uint32_t i = 1; i <= deleted + 3; ++i) {
        RecordBytes r;
        if (i <= deleted) r.Deleted();
        spec.records.push_back(r.Text("text", width));
      }
      return spec;
    };
  };
  auto wideV = [] {
    TableSpec spec;
    spec.version = 0x30;
    // The length 300 is 0x2C and a high byte of 1. The standard reading takes only 0x2C = 44 for a
    // V field, which gives a record of 45 bytes and not 301.
    spec.fields = {{"V", 'V', 300}};
    spec.records = {RecordBytes().Fill(300, ' ')};
    return spec;
  };

  // A C value speaks for the standard layout when its first bytes, taken as a count, go beyond the
  // field. One such value in three is not enough, two in three are. For digits it is stricter: a
  // single binary record among them keeps the system's layout. Deleted records give no evidence,
  // and where nothing decides, the system's layout is taken.
  const LayoutCase cases[] = {
      {"system C with count bytes", [] { return SystemPeople(); }, kLayoutAuto, 0, kLayoutSystem},
      {"standard C padded with blanks", [] { return StandardPeople(); }, kLayoutAuto, 0, kLayoutStandard},
      {"only the standard reading fits", decimals, kLayoutAuto, 0, kLayoutStandard},
      {"N8 and M10 digits in every record", digits, kLayoutAuto, 0, kLayoutStandard},
      {"N8 and M10 binary", binaryDigits, kLayoutAuto, 0, kLayoutSystem},
      {"one record of digits, one binary",
       with(digits, [](TableSpec& s) { s.records[1] = RecordBytes().I64(5).I64(0).Fill(2, 0); }), kLayoutAuto, 0,
       kLayoutSystem},
      {"_NullFlags marked at byte 18", nullFlags(true), kLayoutAuto, 0, kLayoutStandard},
      {"_NullFlags marked at byte 19", nullFlags(false), kLayoutAuto, 0, kLayoutSystem},
      {"a third of the C values overflow",
       with([] { return SystemPeople(); }, [](TableSpec& s) { s.records[0] = RecordBytes().Text("plain text", 10).Text("   10", 5); }),
       kLayoutAuto, 0, kLayoutSystem},
      {"two thirds of the C values overflow",
       with([] { return StandardPeople(); }, [](TableSpec& s) { s.records[0] = RecordBytes().CText("x", 10).Text("   10", 5); }),
       kLayoutAuto, 0, kLayoutStandard},
      {"no live record: the system's", with([] { return StandardPeople(); }, [](TableSpec& s) {
         for (Bytes& r : s.records) r[0] = '*';
       }), kLayoutAuto, 0, kLayoutSystem},
      {"evidence past 64 records is not read", pastTheSample(64, 10), kLayoutAuto, 0, kLayoutSystem},
      {"evidence in record 64 is read", pastTheSample(63, 10), kLayoutAuto, 0, kLayoutStandard},
      {"evidence past 64 KiB is not read", pastTheSample(32, 2047), kLayoutAuto, 0, kLayoutSystem},
      {"evidence inside 64 KiB is read", pastTheSample(31, 2047), kLayoutAuto, 0, kLayoutStandard},
      {"neither reading fits", with([] { return StandardPeople(); }, [](TableSpec& s) { s.recordLength = 12; }), kLayoutAuto,
       kOpenNoLayout, 0},
      {"only the system reading fits", wideV, kLayoutAuto, 0, kLayoutSystem},
      {"forced standard where both fit", [] { return SystemPeople(); }, kLayoutForceStandard, 0, kLayoutStandard},
      {"forced system where both fit", [] { return StandardPeople(); }, kLayoutForceSystem, 0, kLayoutSystem},
      {"forced standard, its reading does not fit", wideV, kLayoutForceStandard, kOpenNoLayout, 0},
      {"forced system, its reading does not fit", decimals, kLayoutForceSystem, kOpenNoLayout, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    DbfTable t;
    const int code = OpenTableAs(t, Put("t.dbf", TableBytes(c.spec())).c_str(), 1, c.choice);
    // Opened with 1, so a successful open answers kOpenReadOnly. The expected failures are
    // compared as they are.
    EXPECT_EQ(code, c.code == 0 ? kOpenReadOnly : c.code);
    if (c.code == 0) EXPECT_EQ(t.layout, c.layout);
    // Closed after a refused open too, and before the next case puts its bytes under the same file
    // name.
    CloseTable(t);
  }
}

TEST_F(TableLayoutTest, StandardReadingOfTheDescriptors) {
  TableSpec spec;
  spec.version = 0x30;
  spec.standard = true;
  spec.fields = {{"LONG", 'C', 300}, {"PRICE", 'N', 10, 2, 0x02}, NullFlagsSpec(1)};
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  // The flag byte 0x01 sets the first bit, which belongs to PRICE: LONG comes earlier in the list
  // but is not nullable and takes no bit.
  spec.records = {RecordBytes().Text("x", 300).Text("      1.50", 10).Raw({0x01})};
  DbfTable& t = OpenSpec(spec);
  const FieldDesc* c = FieldAt(t, 0);
  const FieldDesc* n = FieldAt(t, 1);
  // In a C field byte 17 is the high byte of the length, 0x2C + 1 * 256 = 300, and therefore must
  // not be reported as decimals as well. In an N field the same byte is the decimals.
  EXPECT_EQ(c->length, 300);
  EXPECT_EQ(c->decimals, 0);
  EXPECT_EQ(n->offset, 301u);
  EXPECT_EQ(n->length, 10);
  EXPECT_EQ(n->decimals, 2);
  EXPECT_EQ(n->fieldFlags, kFieldNullable);
  // The flags at byte 18 give _NullFlags its place and PRICE its null bit.
  ASSERT_NE(t.nullFlags, nullptr);
  SelectField(t, 1);
  EXPECT_TRUE(IsFieldNull(t));
}

TEST_F(TableLayoutTest, ADbase7TableGetsItsOwnCode) {
  // 68 bytes of header and language driver, two 48-byte descriptors, 0x0D.
  Bytes b(68 + 2 * 48 + 1, 0);
  b[0] = 0x04;
  b[4] = 1;
  // The header has 68 + 96 + 1 = 165 bytes, which fits into the low byte of the length, so byte 9
  // can stay zero.
  b[8] = static_cast<uint8_t>(b.size());
  b[10] = 1 + 10 + 4;
  std::memcpy(&b[68], "NAME", 4);
  // The name takes 32 bytes of such a descriptor, so the type stands at byte 32 and the length at
  // byte 33, not at 11 and 16 as in the older form.
  b[68 + 32] = 'C';
  b[68 + 33] = 10;
  std::memcpy(&b[116], "QTY", 3);
  b[116 + 32] = 'N';
  b[116 + 33] = 4;
  b[164] = 0x0D;
  Bytes record(15, ' ');
  b.insert(b.end(), record.begin(), record.end());
  DbfTable t;
  EXPECT_EQ(OpenTable(t, Put("seven.dbf", b).c_str(), 1), kOpenDbase7);
  CloseTable(t);
  // The same bytes under another version are only a broken table.
  b[0] = 0x03;
  EXPECT_EQ(OpenTable(t, Put("three.dbf", b).c_str(), 1), kOpenBadTable);
  CloseTable(t);
}

TEST_F(TableLayoutTest, ReadAgainInTheOtherLayout) {
  DbfTable& t = OpenSpec(StandardPeople());
  ASSERT_EQ(RelayTable(t, kLayoutForceSystem), 0);
  EXPECT_EQ(t.layout, kLayoutSystem);
  SelectField(t, 0);
  char text[kFieldTextSize];
  FieldText(t, text, true);
  // The two count bytes are left out and the other eight bytes of the field are shown with their
  // trailing blanks, because a count that cannot be right gives no length to cut the text at.
  EXPECT_STREQ(text, "me1     ");  // "na" taken as a count beyond the field
  ASSERT_EQ(RelayTable(t, kLayoutForceStandard), 0);
  // The field is not selected again after the second change of layout, so RelayTable has to leave
  // a current field and a record that can be used at once.
  FieldText(t, text, true);
  EXPECT_STREQ(text, "name1");
  CloseTable(t);

  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"PRICE", 'N', 10, 2}};
  spec.records = {RecordBytes().Text("      3.50", 10)};
  DbfTable& only = OpenSpec(spec, "only.dbf");
  // The length would be 10 + 2 * 256 = 522 in the system reading. RelayTable answers kOpenBadTable
  // here, whereas opening with the same forced layout gives kOpenNoLayout.
  EXPECT_EQ(RelayTable(only, kLayoutForceSystem), kOpenBadTable);
  // A refused change must leave the table as it was, with its old layout and its old field list,
  // so that it can be used further.
  EXPECT_EQ(only.layout, kLayoutStandard);
  EXPECT_EQ(FieldAt(only, 0)->decimals, 2);
}

#ifdef TABULOR_EXAMPLES_DIR
TEST_F(TableLayoutTest, EveryExampleTableOpensInTheSystemsLayout) {
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TABULOR_EXAMPLES_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".dbf" && ext != ".DBF") continue;
    DbfTable t;
    const int code = OpenTable(t, entry.path().string().c_str(), 1);
    // Tables that do not open are passed over, because this test is only about the layout of those
    // that do.
    if (!OpenFailed(code)) {
      EXPECT_EQ(t.layout, kLayoutSystem) << entry.path();
      ++seen;
    }
    CloseTable(t);
  }
  // Without a minimum the test would also pass when the folder is empty or no table in it opens.
  EXPECT_GE(seen, 3);
}
#endif

}  // namespace
