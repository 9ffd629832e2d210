// Creating tables: field copies, the _NullFlags field, header and tail by
// version or from a model, and a created table read back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/table_create.h"
#include "engine_test.h"
#include "test_system.h"

namespace {

using TableCreate = EngineTest;

// The offset is not set here; the tests look at it once CreateTable has run. strncpy adds no
// terminator to a name of ten or more characters, but the names passed in this document are
// shorter and are filled up with zeros.
FieldDesc Desc(const char* name, uint8_t type, uint16_t length, uint8_t decimals = 0, uint8_t flags = 0) {
  FieldDesc f;
  std::strncpy(f.name, name, 10);
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  f.fieldFlags = flags;
  return f;
}

// Three fields put the end of the descriptors at 32 + 3 * 32 = 128. The versions 0x03 and 0x83 add
// a single terminator for 129, the others a tail of 264 bytes for 392.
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
    // The file is read after the close, and each round writes the same new.dbf again.
    CloseTable(t);
    const Bytes file = Contents(Path("new.dbf"));
    EXPECT_EQ(file.size(), c.headerLength + 1u) << "the header and the end byte";
    EXPECT_EQ(file.back(), 0x1A);
  }
}

// Offsets run on from the deletion flag: the first field is at 1, the second at 1 + 10 = 11, the
// third at 11 + 8 = 19, and the record ends at 19 + 300 = 319. The second half checks how many
// bytes of _NullFlags a list of fields needs.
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

  // Each nullable field takes one bit and a V field one for its length, rounded up to whole bytes.
  // Eight nullable fields fit one byte, but with a V in front they need nine bits and so two
  // bytes.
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

// Bits are handed out in field order: the nullable N takes 0x01 for null, and the V behind it 0x02
// for its length. Both fit the one byte of _NullFlags.
TEST_F(TableCreate, NullableThenVarChar) {
  DbfTable t;
  AddFieldCopy(t, Desc("N", 'N', 5, 0, kFieldNullable), nullptr);
  AddFieldCopy(t, Desc("V", 'V', 10), nullptr);
  ASSERT_EQ(AddNullFlagsField(t), 1);
  EXPECT_EQ(FieldAt(t, 0)->nullMask, 0x01);
  EXPECT_EQ(FieldAt(t, 1)->varMask, 0x02);
  ASSERT_EQ(CreateTable(t, Path("new.dbf").c_str(), 0x30, nullptr), kCreateDone);
  // nullFlags points into the record buffer, at the place of the _NullFlags field, so setting a
  // bit through it changes the record itself.
  EXPECT_EQ(t.nullFlags, t.recordBuffer + FieldAt(t, 2)->offset);
  SelectField(t, 1);
  SetFieldText(t, "abc");  // the length bit reaches the new table's flags
  // Exactly 0x02 also means that the null bit of the N field was left clear.
  EXPECT_EQ(t.nullFlags[0], 0x02);
  CloseTable(t);
}

// Goes through the refusals in turn on one table object. CloseTable between them also drops the
// list of fields: if the Z field of length 0 stayed, the creation that succeeds near the end would
// be refused as well.
TEST_F(TableCreate, RefusedFieldLists) {
  DbfTable t;
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  AddFieldCopy(t, Desc("Z", 'C', 0), nullptr);
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  CloseTable(t);
  // Two fields of 40000 and the deletion flag make 80001 bytes, more than the two length bytes of
  // the header can hold.
  for (int i = 0; i < 2; ++i) AddFieldCopy(t, Desc("W", 'C', 40000), nullptr);  // record past 65535
  EXPECT_EQ(CreateTable(t, Path("none.dbf").c_str(), 0x03, nullptr), kCreateBadFields);
  CloseTable(t);
  // A refused list must be noticed before the file is created, so nothing is left on disk.
  EXPECT_FALSE(std::filesystem::exists(Path("none.dbf")));

  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  // Here the fields are good but the folder does not exist, so the failure comes from the file,
  // and the table must not keep a file handle from it.
  EXPECT_EQ(CreateTable(t, Path("no/folder/x.dbf").c_str(), 0x03, nullptr), kCreateWriteError);
  EXPECT_EQ(t.file, kNoFile);
  CloseTable(t);
  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  PlatArmFault(kFaultWrite, 2, kFaultShortAfter);
  EXPECT_EQ(CreateTable(t, Path("short.dbf").c_str(), 0x03, nullptr), kCreateWriteError);
  // The armed fault has to be gone before the last case, whose CreateTable must succeed.
  PlatDisarmFaults();
  CloseTable(t);
  AddFieldCopy(t, Desc("A", 'C', 4), nullptr);
  ASSERT_EQ(CreateTable(t, Path("ok.dbf").c_str(), 0x03, nullptr), kCreateDone);
  // The table still has ok.dbf open from the line before, and a table with an open file takes no
  // second creation.
  EXPECT_EQ(CreateTable(t, Path("ok.dbf").c_str(), 0x03, nullptr), kCreateAlreadyOpen);
  CloseTable(t);
}

// The model has version 0x03 and an unusual tail of five bytes. The copy is created as 0x30, which
// would have a tail of 264 bytes without a model, so its length shows which of the two decides.
TEST_F(TableCreate, ModelGivesTailAndReservedBytes) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"ID", 'N', 4}, {"NOTE", 'C', 10, 0, 0x02}, NullFlagsSpec(1)};
  spec.tail = {0x0D, 'b', 'a', 'c', 'k'};
  // Sixteen different values, A0 to AF, so that a byte copied to the wrong place is seen as well
  // as one not copied.
  for (int i = 0; i < 16; ++i) spec.reserved[i] = static_cast<uint8_t>(0xA0 + i);
  spec.tableFlags = 0x07;
  spec.records = {RecordBytes().Text("1", 4).CText("one", 10).Raw({0})};
  OpenSpec(spec, "model.dbf");

  DbfTable t;
  for (const FieldDesc* f = table.firstField; f != nullptr; f = f->next) AddFieldCopy(t, *f, nullptr);
  ASSERT_EQ(CreateTable(t, Path("copy.dbf").c_str(), 0x30, &table), kCreateDone);
  EXPECT_EQ(t.tailLength, 5);
  // The _NullFlags field came in with the copied fields, and CreateTable has to find it and set
  // the pointer without a call of AddNullFlagsField.
  EXPECT_NE(t.nullFlags, nullptr);
  CloseTable(t);
  Bytes copy = Contents(Path("copy.dbf"));
  Bytes model = Contents(Path("model.dbf"));
  ASSERT_EQ(copy.size(), 32u + 3 * 32 + 5 + 1);
  EXPECT_EQ(Bytes(copy.begin() + 12, copy.begin() + 28), Bytes(model.begin() + 12, model.begin() + 28));
  EXPECT_EQ(copy[28], 0);  // table flags start clear
  // Compares the three descriptors and the tail in one piece, 96 + 5 bytes; the end byte of the
  // copy is left out and checked by itself below.
  EXPECT_EQ(Bytes(copy.begin() + 32, copy.end() - 1), Bytes(model.begin() + 32, model.begin() + 32 + 96 + 5));
  EXPECT_EQ(copy.back(), 0x1A);
}

// A created field keeps the descriptor bytes it copies: 20-31 in both
// layouts and, in the standard one, byte 19 (Visual FoxPro keeps an
// autoincrement counter in 19-23). Pack, the DBF export and the import's
// model all make their fields this way.
TEST_F(TableCreate, CreatedFieldsKeepTheDescriptorBytesTheyCopy) {
  // The two rounds differ in where a descriptor's flags lie: at byte 18 in the standard layout and
  // at byte 19 in this system's own, where the length takes two bytes. The bytes to keep therefore
  // start at 19 or at 20.
  for (const bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "standard" : "this system's layout");
    TableSpec spec;
    spec.version = 0x30;
    spec.standard = standard;
    spec.fields = {{"ID", 'I', 4}, {"NAME", 'C', 10}};
    spec.tail = Bytes(264, 0);
    spec.tail[0] = 0x0D;
    Bytes bytes = TableBytes(spec);
    const uint32_t from = standard ? 19 : 20;
    // Writes a pattern into the finished file bytes that differs by field and by position: byte 20
    // of the first field gets B4, that of the second C4. A mix-up of the two descriptors or a
    // shift within one would show.
    for (uint32_t field = 0; field < 2; ++field)
      for (uint32_t i = from; i < 32; ++i) bytes[32 + 32 * field + i] = static_cast<uint8_t>(0xA0 + 16 * field + i);
    const std::string model = Put("model.dbf", bytes);
    // The layout is given explicitly, so the pattern just written cannot sway how the table is
    // read.
    ASSERT_FALSE(OpenFailed(OpenTableAs(table, model.c_str(), 1, standard ? 2 : 1)));
    DbfTable copy;
    for (const FieldDesc* f = table.firstField; f != nullptr; f = f->next) ASSERT_TRUE(AddFieldCopy(copy, *f, nullptr));
    ASSERT_EQ(CreateTable(copy, Path("copy.dbf").c_str(), 0x30, &table), kCreateDone);
    // Both tables are closed before the files are compared and before the next round writes them
    // again under the same names.
    CloseTable(copy);
    CloseTable(table);
    const Bytes made = Contents(Path("copy.dbf"));
    for (uint32_t field = 0; field < 2; ++field)
      EXPECT_EQ(Bytes(made.begin() + 32 + 32 * field + from, made.begin() + 32 + 32 * field + 32),
                Bytes(bytes.begin() + 32 + 32 * field + from, bytes.begin() + 32 + 32 * field + 32))
          << "field " << field;
  }
}

// The header date of a table created between two readings of the platform's
// UTC clock: the day of one of them (a run across midnight has two).
void ExpectCreatedOn(const DbfHeader& h, const PlatSystemTime& before, const PlatSystemTime& after) {
  // The header counts its year from 1900, so 2025 is compared as 125. Joining year, month and day
  // into one text compares them as a whole, and an accepted date cannot mix the parts of two days.
  const auto day = [](const PlatSystemTime& t) {
    return std::to_string(t.year - 1900) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day);
  };
  const std::string written =
      std::to_string(h.updateYear) + "-" + std::to_string(h.updateMonth) + "-" + std::to_string(h.updateDay);
  EXPECT_TRUE(written == day(before) || written == day(after))
      << written << " is neither " << day(before) << " nor " << day(after);
}

// Creates a table, appends three records and reads them back from the file, with one null, one
// deleted record and a V field shorter than its length among them.
TEST_F(TableCreate, CreatedTableReopensAsWritten) {
  // In the POSIX form +5 means five hours behind UTC, so a local date would be the day before
  // during the first five hours of a UTC day.
  UseZone("ABC+5");  // the header date is UTC, not local
  PlatSystemTime before, after;
  PlatUtcNow(&before);
  DbfTable t;
  AddFieldCopy(t, Desc("NAME", 'C', 12), nullptr);
  AddFieldCopy(t, Desc("QTY", 'I', 4), nullptr);
  AddFieldCopy(t, Desc("PRICE", 'N', 10, 2, kFieldNullable), nullptr);
  AddFieldCopy(t, Desc("NOTE", 'V', 8), nullptr);
  // PRICE gets the null bit 0x01 and NOTE the length bit 0x02, both in one byte, which makes
  // _NullFlags the fifth field.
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
    // This has to follow the SetFieldText above, since storing a value clears the null bit. The
    // same clearing in the next round keeps the bit of record 2 out of record 3, which shows 1.25
    // again.
    if (i == 1) t.nullFlags[0] |= FieldAt(t, 2)->nullMask;
    SelectField(t, 3);
    SetFieldText(t, "v");
    t.recordBuffer[0] = i == 2 ? '*' : ' ';
    ASSERT_EQ(AppendRecord(t), kRecordOk);
  }
  // Taken before CloseTable, while the buffer still belongs to the open table and holds the third
  // record as it was appended.
  Bytes lastRecord(t.recordBuffer, t.recordBuffer + t.header.recordLength);
  CloseTable(t);
  PlatUtcNow(&after);

  Bytes file = Contents(path);
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  EXPECT_EQ(table.header.recordCount, 3u);
  EXPECT_EQ(table.fieldCount, 5);
  // The header is 32 + 5 * 32 + 264 = 456 bytes and a record 1 + 12 + 4 + 10 + 8 + 1 = 36, so the
  // file has 456 + 108 + 1 = 565.
  EXPECT_EQ(file.size(), table.header.headerLength + 3u * table.header.recordLength + 1) << "and the end byte";
  EXPECT_EQ(file.back(), 0x1A);
  EXPECT_EQ(table.header.headerLength, 32 + 5 * 32 + 264);
  ExpectCreatedOn(table.header, before, after);

  char text[kFieldTextSize];
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    SelectField(table, 0);
    FieldText(table, text, true);
    EXPECT_STREQ(text, names[n - 1]);
    SelectField(table, 2);
    FieldText(table, text, true);
    EXPECT_STREQ(text, n == 2 ? "Null" : "      1.25");
    SelectField(table, 3);
    FieldText(table, text, true);
    EXPECT_STREQ(text, "v");  // the length bit says one byte is in use
  }
  // The loop above ended on record 3, so the buffer now holds it as read from the file. Comparing
  // all its bytes also covers QTY, the deletion flag '*' and the flag bits, which the texts do not
  // show.
  EXPECT_EQ(Bytes(table.recordBuffer, table.recordBuffer + table.header.recordLength), lastRecord);
}

// The bytes of a created table, written out by hand: the header with its
// lengths, each descriptor (name, type, offset, length low and high, decimals,
// flags, twelve kept zeros) and the tail.
Bytes Name(const char* name) {
  // Eleven bytes leave a closing zero behind a name of ten characters such as _NullFlags, the
  // longest one used here; a longer name would not fit the form.
  Bytes bytes(11, 0);
  for (size_t i = 0; name[i] != '\0'; ++i) bytes[i] = static_cast<uint8_t>(name[i]);
  return bytes;
}

// The name takes 11 bytes and typeToFlags 9: the type, four of offset, two of length, decimals and
// flags. The resize then adds the twelve zeros that complete the 32.
Bytes Descriptor(const char* name, const Bytes& typeToFlags) {
  Bytes bytes = Name(name);
  bytes.insert(bytes.end(), typeToFlags.begin(), typeToFlags.end());
  bytes.resize(32, 0);
  return bytes;
}

// One expected file, cut into the parts that differ between cases. The fields are the input to
// CreateTable, while header, descriptors and tail are written independently of it, so _NullFlags
// stands in descriptors but not in fields.
struct LayoutCase {
  const char* what;
  uint8_t version;
  std::vector<FieldDesc> fields;
  Bytes header;       // bytes 4-31 (0-3 are the version and the day)
  Bytes descriptors;  // 32 bytes each, _NullFlags included
  Bytes tail;
};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Compares whole files, so a wrong byte anywhere fails. In the second case PRICE and OK need a
// null bit each, MEMO a length bit and BLOB both, five in all; the record is then 1 + 10 + 8 + 6 +
// 1 + 1 = 27 bytes, or 0x1B.
TEST_F(TableCreate, HeaderDescriptorsAndTailAsWrittenOutByHand) {
  const Bytes none(20, 0);  // header bytes 12-31
  const LayoutCase cases[] = {
      {"C of 300 bytes keeps its count in bytes 16 and 17; N 8.2 its decimals in byte 18", 0x03,
       {Desc("NOTE", 'C', 300), Desc("QTY", 'N', 8, 2)},
       //     records     header 97   record 309
       Join({{0, 0, 0, 0, 0x61, 0x00, 0x35, 0x01}, none}),
       //                         type offset        length      dec  flags
       Join({Descriptor("NOTE", {'C', 0x01, 0, 0, 0, 0x2C, 0x01, 0x00, 0x00}),
             Descriptor("QTY", {'N', 0x2D, 0x01, 0, 0, 0x08, 0x00, 0x02, 0x00})}),
       {0x0D}},
      {"nullable fields and V and Q with length bits: five bits, a _NullFlags of one byte, flags 05; "
       "a 0x30 table has the 263-byte back-link area",
       0x30,
       {Desc("PRICE", 'N', 10, 2, kFieldNullable), Desc("MEMO", 'V', 8), Desc("BLOB", 'Q', 6, 0, kFieldNullable),
        Desc("OK", 'L', 1, 0, kFieldNullable)},
       //     records     header 456  record 27
       Join({{0, 0, 0, 0, 0xC8, 0x01, 0x1B, 0x00}, none}),
       Join({Descriptor("PRICE", {'N', 0x01, 0, 0, 0, 0x0A, 0x00, 0x02, 0x02}),
             Descriptor("MEMO", {'V', 0x0B, 0, 0, 0, 0x08, 0x00, 0x00, 0x00}),
             Descriptor("BLOB", {'Q', 0x13, 0, 0, 0, 0x06, 0x00, 0x00, 0x02}),
             Descriptor("OK", {'L', 0x19, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("_NullFlags", {'0', 0x1A, 0, 0, 0, 0x01, 0x00, 0x00, 0x05})}),
       Join({{0x0D}, Bytes(263, 0)})},
      {"nine nullable bits take two bytes of _NullFlags", 0xF5,
       {Desc("V", 'V', 4), Desc("A", 'L', 1, 0, kFieldNullable), Desc("B", 'L', 1, 0, kFieldNullable),
        Desc("C", 'L', 1, 0, kFieldNullable), Desc("D", 'L', 1, 0, kFieldNullable),
        Desc("E", 'L', 1, 0, kFieldNullable), Desc("F", 'L', 1, 0, kFieldNullable),
        Desc("G", 'L', 1, 0, kFieldNullable), Desc("H", 'D', 8, 0, kFieldNullable)},
       //     records     header 616  record 22
       Join({{0, 0, 0, 0, 0x68, 0x02, 0x16, 0x00}, none}),
       Join({Descriptor("V", {'V', 0x01, 0, 0, 0, 0x04, 0x00, 0x00, 0x00}),
             Descriptor("A", {'L', 0x05, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("B", {'L', 0x06, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("C", {'L', 0x07, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("D", {'L', 0x08, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("E", {'L', 0x09, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("F", {'L', 0x0A, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("G", {'L', 0x0B, 0, 0, 0, 0x01, 0x00, 0x00, 0x02}),
             Descriptor("H", {'D', 0x0C, 0, 0, 0, 0x08, 0x00, 0x00, 0x02}),
             Descriptor("_NullFlags", {'0', 0x14, 0, 0, 0, 0x02, 0x00, 0x00, 0x05})}),
       Join({{0x0D}, Bytes(263, 0)})},
  };
  for (const auto& c : cases) {
    DbfTable t;
    for (const FieldDesc& f : c.fields) AddFieldCopy(t, f, nullptr);
    // Called for each case alike; the first has nothing that needs a bit, so no field is added and
    // its two descriptors stay as listed.
    AddNullFlagsField(t);
    PlatSystemTime before, after;
    PlatUtcNow(&before);
    ASSERT_EQ(CreateTable(t, Path("new.dbf").c_str(), c.version, nullptr), kCreateDone) << c.what;
    PlatUtcNow(&after);
    ExpectCreatedOn(t.header, before, after);
    // The day cannot be written out beforehand, so it is checked against the clock first and then
    // taken from the header to complete the expected bytes, before CloseTable ends the use of that
    // header.
    const Bytes day = {t.header.updateYear, t.header.updateMonth, t.header.updateDay};
    CloseTable(t);
    const Bytes file = Contents(Path("new.dbf"));
    EXPECT_EQ(file, Join({{c.version}, day, c.header, c.descriptors, c.tail, {0x1A}})) << c.what;
  }
}

}  // namespace
