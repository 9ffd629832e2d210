// The table file: open codes for good and broken headers, the field list and
// flag bits, record reads and writes, appending and the header write-back,
// and failures injected through the platform's fault seam.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/field_values.h"
#include "engine/local_time.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

// The header takes 32 bytes, two descriptors of 32 and a terminator, 97 in all. A record takes 1 +
// 4 + 8 = 13 bytes, so record n starts at 97 + 13 * (n - 1). The numbers in the tests below follow
// from this layout.
TableSpec Simple(uint32_t records = 3) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"ID", 'N', 4}, {"NAME", 'C', 8}};
  for (uint32_t i = 1; i <= records; ++i)
    spec.records.push_back(RecordBytes().Text(std::to_string(i), 4).CText("r" + std::to_string(i), 8));
  return spec;
}

using DbfTableTest = EngineTest;

// The bytes come from a function, so each broken file is built only when its case runs.
struct OpenCase {
  const char* what;
  std::function<Bytes()> bytes;
  int code;
};

TEST_F(DbfTableTest, OpenCodesForBrokenTables) {
  auto with = [](std::function<void(TableSpec&)> change) {
    return [change] {
      TableSpec spec = Simple();
      change(spec);
      return TableBytes(spec);
    };
  };
  auto cut = [](size_t size) {
    return [size] {
      Bytes b = TableBytes(Simple());
      b.resize(size);
      return b;
    };
  };
  const OpenCase cases[] = {
      {"good table", with([](TableSpec&) {}), kOpenReadWrite},
      {"empty file", cut(0), kOpenBadTable},
      {"cut inside the header", cut(20), kOpenBadTable},
      {"cut inside a descriptor", cut(80), kOpenBadTable},
      {"cut before the terminator", cut(96), kOpenBadTable},
      {"cut inside record 1: no record, as other readers show it", cut(97 + 5), kOpenReadWrite},
      {"header length 64", with([](TableSpec& s) { s.headerLength = 64; }), kOpenBadTable},
      {"record length 0", with([](TableSpec& s) { s.recordLength = 0; }), kOpenBadTable},
      {"fields past the record", with([](TableSpec& s) { s.recordLength = 12; }), kOpenNoLayout},
      {"fields end at the record", with([](TableSpec& s) { s.recordLength = 13; }), kOpenReadWrite},
      {"lengths wrap past 65535",
       with([](TableSpec& s) {
         s.fields = {{"A", 'C', 65535}, {"B", 'C', 3}};  // 1 + 65538 wraps to 3 in 16 bits
         s.recordLength = 4;
         s.records.clear();
       }),
       kOpenNoLayout},
      {"no terminator inside the header",
       with([](TableSpec& s) {
         s.tail = {'x'};
         s.records.clear();
       }),
       kOpenBadTable},
      {"descriptor area past the file",
       with([](TableSpec& s) {
         s.headerLength = 4000;
         s.tail = {};
         s.records.clear();
       }),
       kOpenBadTable},
      {"count beyond the records", with([](TableSpec& s) { s.recordCount = UINT32_MAX; }), kOpenReadWrite},
      {"count but no records",
       with([](TableSpec& s) {
         s.recordCount = UINT32_MAX;
         s.records.clear();
       }),
       kOpenReadWrite},
      {"record length 65535",
       with([](TableSpec& s) {
         s.recordLength = 65535;
         s.records = {Bytes(65535, ' ')};
       }),
       kOpenReadWrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenTable(table, Put("t.dbf", c.bytes()).c_str(), 0), c.code);
    if (c.code == kOpenBadTable || c.code == kOpenNoLayout) {
      EXPECT_NE(table.file, kNoFile);  // half-open: CloseTable follows
    }
    CloseTable(table);
    EXPECT_EQ(table.file, kNoFile);
    EXPECT_EQ(table.firstField, nullptr);
  }
}

TEST_F(DbfTableTest, OpenedStateAndRecords) {
  OpenSpec(Simple());
  EXPECT_EQ(table.fieldCount, 2);
  EXPECT_EQ(table.header.headerLength, 97);
  EXPECT_EQ(table.header.recordLength, 13);
  // Opening has already read record 1, which leaves the file position right behind it, at 110.
  EXPECT_EQ(table.bufferedRecord, 1u);
  EXPECT_EQ(table.filePosition, 97 + 13);
  EXPECT_EQ(table.firstField->offset, 1u);
  EXPECT_EQ(table.firstField->next->offset, 5u);
  EXPECT_EQ(table.currentField, table.firstField);
  EXPECT_EQ(table.tailLength, 1);
  EXPECT_EQ(table.headerTail[0], 0x0D);
  EXPECT_EQ(table.nullFlags, nullptr);

  char text[kFieldTextSize];
  SelectField(table, 1);
  // The order goes backwards and forwards, so each read must find its own place: after record 3
  // the position is 97 + 39 = 136, after record 1 it is 110.
  for (uint32_t n : {3u, 1u, 2u}) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    FieldText(table, text, true);
    EXPECT_EQ(std::string(text), "r" + std::to_string(n));
    EXPECT_EQ(table.filePosition, 97 + 13 * int64_t{n});
  }
  // Numbers outside 1 to the count are refused before the buffer is touched, so record 2 from the
  // loop stays buffered.
  EXPECT_EQ(ReadRecord(table, 4), kRecordNone);
  EXPECT_EQ(ReadRecord(table, 0), kRecordNone);
  EXPECT_EQ(table.bufferedRecord, 2u);

  // From here on a read of the file would fail, which shows that the buffer alone answers.
  PlatArmFault(kFaultRead, 1, kFaultFailAfter);
  EXPECT_EQ(ReadRecord(table, 2), kRecordOk);  // already buffered: no file access
  EXPECT_EQ(PlatFaultCalls(kFaultRead), 0u);
  PlatDisarmFaults();
}

TEST_F(DbfTableTest, EdgeLayouts) {
  {
    SCOPED_TRACE("terminator in the first slot, long tail");
    TableSpec spec;
    // A terminator in the first descriptor slot means a table without fields. The 263 bytes after
    // it belong to the header and are kept in the tail with it.
    spec.tail = Bytes(264, 0);
    spec.tail[0] = 0x0D;
    spec.recordLength = 1;
    OpenSpec(spec);
    EXPECT_EQ(table.firstField, nullptr);
    EXPECT_EQ(table.fieldCount, 0);
    EXPECT_EQ(table.tailLength, 264);
    CloseTable(table);
  }
  {
    SCOPED_TRACE("file ends right after the terminator");
    // With a count of 0 no record is read: none is buffered, and the position stays at the end of
    // the 97-byte header.
    TableSpec spec = Simple(0);
    OpenSpec(spec);
    EXPECT_EQ(table.bufferedRecord, 0u);
    EXPECT_EQ(table.filePosition, 97);
    CloseTable(table);
  }
  {
    SCOPED_TRACE("length 300 is two bytes");
    TableSpec spec;
    // The offsets show that the full 300 is counted: LONG starts at 1 + 10 + 8 = 19, Z at 319, and
    // the record is 320 bytes long.
    spec.fields = {{"A", 'C', 10}, {"B", 'C', 8}, {"LONG", 'C', 300}, {"Z", 'L', 1}};
    spec.records = {RecordBytes().CText("a", 10).CText("b", 8).CText("long", 300).Text("T", 1)};
    OpenSpec(spec);
    const FieldDesc* f = FieldAt(table, 2);
    EXPECT_EQ(f->length, 300);
    EXPECT_EQ(f->offset, 19u);
    EXPECT_EQ(FieldAt(table, 3)->offset, 319u);
    EXPECT_EQ(table.header.recordLength, 320);
    CloseTable(table);
  }
}

TEST_F(DbfTableTest, LongRecordsKeepTheTailCopy) {
  TableSpec spec = Simple();
  // The buffer must follow the record length of 40 and not the 13 bytes the fields take, or
  // reading a record would write 27 bytes past it. The tail, read at opening, must be unchanged
  // after a further record is read.
  spec.recordLength = 40;  // 27 bytes past the last field
  spec.tail = {0x0D, 'T', 'A', 'I', 'L'};
  spec.records.clear();
  for (int i = 0; i < 2; ++i) spec.records.push_back(Bytes(40, 'r'));
  OpenSpec(spec);
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(table.headerTail), 5), "\rTAIL");
}

// Bits are handed out in field order from the lowest of byte 0. A variable-length field takes one,
// a nullable field takes one, and a field that is both takes the variable-length bit first: Q1
// gets 0x04 and then 0x08. The ninth bit starts byte 1.
TEST_F(DbfTableTest, FlagBitsFollowTheFieldOrder) {
  TableSpec spec;
  spec.fields = {{"V1", 'V', 5}, {"N1", 'N', 3, 0, 0x02}, {"Q1", 'Q', 4, 0, 0x02}};
  for (int i = 0; i < 6; ++i) spec.fields.push_back({"L" + std::to_string(i), 'L', 1, 0, 0x02});
  spec.fields.push_back(NullFlagsSpec(2));
  spec.records = {Bytes(ComputedRecordLength(spec), ' ')};
  OpenSpec(spec);
  struct Bits { uint8_t varMask, varByte, nullMask, nullByte; } expected[] = {
      {0x01, 0, 0, 0},    {0, 0, 0x02, 0},    {0x04, 0, 0x08, 0}, {0, 0, 0x10, 0}, {0, 0, 0x20, 0},
      {0, 0, 0x40, 0},    {0, 0, 0x80, 0},    {0, 0, 0x01, 1},    {0, 0, 0x02, 1}, {0, 0, 0, 0},
  };
  for (uint32_t i = 0; i < 10; ++i) {
    const FieldDesc* f = FieldAt(table, i);
    EXPECT_EQ(std::tie(f->varMask, f->varByte, f->nullMask, f->nullByte),
              std::tie(expected[i].varMask, expected[i].varByte, expected[i].nullMask, expected[i].nullByte))
        << i;
  }
  // The pointer leads into the record buffer, so the flags seen are those of the record buffered
  // at the moment.
  EXPECT_EQ(table.nullFlags, table.recordBuffer + FieldAt(table, 9)->offset);
}

TEST_F(DbfTableTest, NullFlagsFieldByNameAndFlags) {
  // Name and flags must both match: 0x05 and 0x07 are taken, 0x01 is not.
  struct Case { const char* name; uint8_t flags; bool found; uint8_t lastBitLength; } cases[] = {
      {"_NullFlags", 0x05, true, 1},
      {"_NULLFLAGS", 0x05, true, 1},   // capitals match
      {"_nullflags", 0x05, false, 1},  // lower case does not
      {"_NullFlags", 0x07, true, 1},
      {"_NullFlags", 0x01, false, 1},
      {"_NullFlagsX", 0x05, true, 1},  // ten characters are compared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableSpec spec;
    spec.fields = {{"A", 'C', 4, 0, 0x02}, {c.name, '0', 1, 0, c.flags}};
    // The flag byte has the bit of field A set. A reads as null only when the field is recognised
    // as the null flags; otherwise the byte is plain data.
    spec.records = {RecordBytes().CText("ab", 4).Raw({0x01})};
    OpenSpec(spec);
    EXPECT_EQ(table.nullFlags != nullptr, c.found);
    SelectField(table, 0);
    EXPECT_EQ(IsFieldNull(table), c.found);
    CloseTable(table);
  }
}

TEST_F(DbfTableTest, FlagBitsOutsideAShortNullFlagsFieldAreDropped) {
  TableSpec spec;
  for (int i = 0; i < 10; ++i) spec.fields.push_back({"L" + std::to_string(i), 'L', 1, 0, 0x02});
  spec.fields.push_back(NullFlagsSpec(1));  // ten bits need two bytes
  // All bytes are 0xFF, so a mask or byte number reaching past the one flag byte would find its
  // bit set and report null.
  spec.records = {Bytes(ComputedRecordLength(spec), 0xFF)};
  OpenSpec(spec);
  // The eighth nullable field takes the last bit of the byte. The ninth has no bit left, gets mask
  // 0 and so reads as not null.
  EXPECT_EQ(FieldAt(table, 7)->nullMask, 0x80);
  EXPECT_EQ(FieldAt(table, 8)->nullMask, 0);
  SelectField(table, 8);
  EXPECT_FALSE(IsFieldNull(table));
}

TEST_F(DbfTableTest, WriteAppendAndHeaderWriteBack) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  SelectField(table, 1);
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  SetFieldText(table, "two");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  SetFieldText(table, "four");
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  EXPECT_EQ(table.header.recordCount, 4u);
  EXPECT_EQ(table.bufferedRecord, 4u);
  EXPECT_EQ(table.headerChanged & kHeaderCountChanged, kHeaderCountChanged);
  EXPECT_EQ(Contents(path)[4], 3);  // the count reaches the file when the header is written
  CloseTable(table);

  Bytes expected = TableBytes(Simple());
  expected[4] = 4;
  Bytes two = RecordBytes().Text("2", 4).CText("two", 8);
  Bytes four = RecordBytes().Text("2", 4).CText("four", 8);  // appended from record 2's buffer
  std::copy(two.begin(), two.end(), expected.begin() + 97 + 13);
  expected.insert(expected.end(), four.begin(), four.end());
  expected.push_back(0x1A);  // the end byte after the last record
  // The first write set the date of the last update to today's.
  PlatLocalTime today;
  ASSERT_TRUE(LocalNow(&today));
  expected[1] = static_cast<uint8_t>(today.year - 1900);
  expected[2] = static_cast<uint8_t>(today.month);
  expected[3] = static_cast<uint8_t>(today.day);
  EXPECT_EQ(Contents(path), expected);
}

TEST_F(DbfTableTest, ReadOnlyOpens) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  EXPECT_EQ(OpenTable(table, path.c_str(), 1), kOpenReadOnly);
  // A second opening is refused and leaves the open table as it was, so the write below still acts
  // on it.
  EXPECT_EQ(OpenTable(table, path.c_str(), 0), kOpenAlreadyOpen);
  SelectField(table, 1);
  SetFieldText(table, "x");
  EXPECT_EQ(WriteRecord(table), kRecordIoError);
  CloseTable(table);

  // Another holder writes and shares reading only: the table opens read-only.
  PlatFile holder = PlatFileOpen(path.c_str(), kFileRead | kFileWrite | kShareRead);
  ASSERT_NE(holder, kNoFile);
  // When the file cannot be had for reading and writing, opening tries again for reading only and
  // reports that in its code. Record 1 is buffered as usual.
  EXPECT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadOnly);
  EXPECT_EQ(table.bufferedRecord, 1u);
  CloseTable(table);
  PlatFileClose(holder);

  EXPECT_EQ(OpenTable(table, Path("missing.dbf").c_str(), 0), kOpenNoFile);
  // Without a file there is no handle to keep, unlike the codes for a broken table, which leave
  // one to close.
  EXPECT_EQ(table.file, kNoFile);
}

// A file that opens only for reading, on the in-memory volume, so that the
// test holds for every user (root may write a read-only file on disk).
TEST_F(DbfTableTest, ReadOnlyFileOpensForReadingAndRefusesEveryWrite) {
  const Bytes bytes = TableBytes(Simple());
  for (uint8_t asked : {0, 1}) {
    SCOPED_TRACE(asked ? "read-only asked" : "read/write asked");
    MemoryVolume volume;
    volume.Put("t.dbf", bytes);
    volume.SetReadOnly("t.dbf");
    ASSERT_EQ(OpenTable(table, "t.dbf", asked), kOpenReadOnly);
    char text[kFieldTextSize];
    SelectField(table, 1);
    SetFieldText(table, "x");
    EXPECT_EQ(WriteRecord(table), kRecordIoError);
    EXPECT_EQ(AppendRecord(table), kRecordIoError);
    EXPECT_EQ(table.header.recordCount, 3u);
    table.header.updateDay = 9;
    table.headerChanged |= kHeaderEdited;
    FlushHeader(table);
    EXPECT_NE(table.headerChanged, 0);  // not written, so still to write
    // The refused record is not served from the buffer: it is read again.
    ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
    FieldText(table, text, true);
    EXPECT_STREQ(text, "r1");
    ASSERT_EQ(ReadRecord(table, 3), kRecordOk);
    FieldText(table, text, true);
    EXPECT_STREQ(text, "r3");
    CloseTable(table);  // the header write at closing is refused too
    EXPECT_EQ(volume.Contents("t.dbf"), bytes);
    EXPECT_EQ(volume.Changes(), 0u);
  }
}

TEST_F(DbfTableTest, RecordsBeyondFourGibibytes) {
  // Records of 65535 bytes: record 65540 starts past 2^32, in a sparse file
  // that holds record 1 and then that one.
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 8}};
  spec.recordLength = 65535;
  spec.recordCount = 65539;
  spec.records = {Bytes(65535, ' ')};
  std::string path = Put("big.dbf", TableBytes(spec));
  const uint64_t start = 65 + uint64_t{65539} * 65535;
  ASSERT_GT(start, uint64_t{1} << 32);
  std::filesystem::resize_file(path, start);  // the records between are holes
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  SelectField(table, 0);
  SetFieldText(table, "far");
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  CloseTable(table);
  EXPECT_EQ(std::filesystem::file_size(path), start + 65535 + 1) << "the record and its end byte";

  char text[kFieldTextSize];
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  EXPECT_EQ(table.header.recordCount, 65540u);
  SelectField(table, 0);
  ASSERT_EQ(ReadRecord(table, 65540), kRecordOk);
  EXPECT_EQ(table.filePosition, static_cast<int64_t>(start + 65535));
  FieldText(table, text, true);
  EXPECT_STREQ(text, "far");
  SetFieldText(table, "again");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
  ASSERT_EQ(ReadRecord(table, 65540), kRecordOk);
  FieldText(table, text, true);
  EXPECT_STREQ(text, "again");
  CloseTable(table);
  EXPECT_EQ(std::filesystem::file_size(path), start + 65535 + 1);
}

TEST_F(DbfTableTest, FailedReadForgetsTheBufferedRecord) {
  OpenSpec(Simple());
  // The first read delivers only part of the record and the later ones work, so the last read
  // below succeeds.
  PlatArmFault(kFaultRead, 1, kFaultShortOnce);
  EXPECT_EQ(ReadRecord(table, 3), kRecordIoError);
  PlatDisarmFaults();
  // The buffer holds half of record 3: writing it anywhere would damage a record.
  EXPECT_EQ(table.bufferedRecord, 0u);
  // With no record buffered there is no place to write to, and the call is refused without
  // touching the file.
  EXPECT_EQ(WriteRecord(table), kRecordNone);
  EXPECT_EQ(ReadRecord(table, 3), kRecordOk);
}

TEST_F(DbfTableTest, FailedWriteForgetsTheBufferedRecord) {
  OpenSpec(Simple());
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  const Bytes stored(table.recordBuffer, table.recordBuffer + table.header.recordLength);
  // Byte 0 of the record is its deletion flag, changed here in the buffer only.
  table.recordBuffer[0] = '*';
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EXPECT_EQ(WriteRecord(table), kRecordIoError);
  PlatDisarmFaults();
  // The next command on record 2 starts from the file, not the unsaved flag.
  EXPECT_EQ(table.bufferedRecord, 0u);
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  EXPECT_EQ(Bytes(table.recordBuffer, table.recordBuffer + table.header.recordLength), stored);
}

TEST_F(DbfTableTest, FailedAppendAndFlushChangeNothing) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  const size_t length = Contents(path).size();
  // The first mode fails the write outright. The second writes a part and keeps coming up short,
  // so bytes do reach the file and have to be cut off again.
  for (int mode : {kFaultFailOnce, kFaultShortAfter}) {
    PlatArmFault(kFaultWrite, 1, mode);
    EXPECT_EQ(AppendRecord(table), kRecordIoError);
    PlatDisarmFaults();
    EXPECT_EQ(Contents(path).size(), length) << "no part of the record stays behind";
    EXPECT_EQ(table.header.recordCount, 3u);
    EXPECT_EQ(table.headerChanged, 0);
    EXPECT_EQ(WriteRecord(table), kRecordNone);  // the buffer is no record of the file now
  }
  // Appending does not need a buffered record, so it works right after the failures.
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  FlushHeader(table);
  // If the mark were cleared after a failed write, closing would not try again and the file would
  // keep the old count of 3.
  EXPECT_NE(table.headerChanged, 0);  // stays set for the next try
  PlatDisarmFaults();
  FlushHeader(table);
  EXPECT_EQ(table.headerChanged, 0);
  EXPECT_EQ(Contents(path)[4], 4);
}

// A write that comes up short once is completed by the next one.
TEST_F(DbfTableTest, AShortWriteIsCompleted) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  std::memset(table.recordBuffer, 'w', table.header.recordLength);
  PlatArmFault(kFaultWrite, 1, kFaultShortOnce);
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(PlatFaultCalls(kFaultWrite), 3u) << "the record in two writes, then the header's date";
  PlatDisarmFaults();
  const Bytes file = Contents(path);
  const size_t at = table.header.headerLength + table.header.recordLength;
  EXPECT_EQ(Bytes(file.begin() + at, file.begin() + at + table.header.recordLength),
            Bytes(table.header.recordLength, 'w'));
}

TEST_F(DbfTableTest, TruncateRecordsCutsBackToTheLastCompleteRecord) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  const Bytes before = Contents(path);
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  // Half of a further record past the counted ones, as a crash may leave it.
  uint32_t done = 0;
  ASSERT_TRUE(PlatFileSeek(table.file, -1, kSeekEnd, nullptr));
  ASSERT_TRUE(PlatFileWrite(table.file, "abcdef", 6, &done));
  ASSERT_EQ(Contents(path).size(), before.size() + 13 + 6) << "one record and half of the next";

  EXPECT_EQ(TruncateRecords(table, 5), kRecordNone) << "never more than the records counted";
  EXPECT_EQ(TruncateRecords(table, 3), kRecordOk);
  EXPECT_EQ(table.header.recordCount, 3u);
  EXPECT_EQ(table.bufferedRecord, 0u) << "the appended record is gone";
  FlushHeader(table);
  Bytes ended = before;
  ended.push_back(0x1A);
  EXPECT_EQ(Contents(path), ended) << "the file holds exactly the counted records and the end byte";
  EXPECT_EQ(ReadRecord(table, 3), kRecordOk);
  EXPECT_EQ(AppendRecord(table), kRecordOk) << "appending goes on right after them";
  EXPECT_EQ(Contents(path).size(), before.size() + 13 + 1);
}

// Whether the cut leaves the header to write depends on the count the file's
// header holds: appends whose count never reached the file are taken back
// with nothing to write, a count that did reach it is written again, and a
// header whose write failed, or other header bytes changed, stay to write.
TEST_F(DbfTableTest, TruncateRecordsMarksTheHeaderOnlyWhenTheFileCountsOtherwise) {
  const struct {
    const char* what;
    std::function<void(DbfTable&)> before;  // on the open table of three records
    uint32_t count;
    bool marked;          // the header is left to write at the close
    uint8_t countOnFile;  // after the close
  } cases[] = {
      {"appends taken back before their count was written",
       [](DbfTable& t) { AppendRecord(t), AppendRecord(t); }, 3, false, 3},
      {"appends taken back in part", [](DbfTable& t) { AppendRecord(t), AppendRecord(t); }, 4, true, 4},
      {"an append whose count was written", [](DbfTable& t) { AppendRecordAndCount(t); }, 3, true, 3},
      {"counted records cut without an append", [](DbfTable&) {}, 2, true, 2},
      {"an append whose count failed to reach the file",
       [](DbfTable& t) {
         AppendRecord(t);
         PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
         FlushHeader(t);
         PlatDisarmFaults();
       },
       3, true, 3},
      {"a header edit waiting to be written",
       [](DbfTable& t) {
         t.header.tableFlags = 0x01;
         t.headerChanged |= kHeaderEdited;
         AppendRecord(t);
       },
       3, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    const std::string path = Put("t.dbf", TableBytes(Simple()));
    ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
    c.before(table);
    ASSERT_EQ(TruncateRecords(table, c.count), kRecordOk);
    EXPECT_EQ(table.headerChanged != 0, c.marked);
    const uint32_t writes = PlatFaultCalls(kFaultWrite);
    CloseTable(table);
    EXPECT_EQ(PlatFaultCalls(kFaultWrite) - writes, c.marked ? 1u : 0u) << "header writes at the close";
    EXPECT_EQ(Contents(path)[4], c.countOnFile);
    EXPECT_EQ(Contents(path).size(), ComputedHeaderLength(Simple()) + c.count * 13u + 1) << "the records and the end byte";
  }
}

// The refresh takes the count from the file. A count of this run that is
// still to be written (an append) is kept rather than replaced by the one
// in the file's header, but it never claims a record the file has lost; the
// header written at close then holds what is there.
TEST_F(DbfTableTest, RefreshKeepsAPendingCountAndNeverClaimsMissingRecords) {
  std::string path = Put("t.dbf", TableBytes(Simple(3)));
  const uint64_t header = 32 + 2 * 32 + 1, record = 13;
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  EXPECT_FALSE(RefreshTable(table)) << "the appended record is in the file";
  EXPECT_EQ(table.header.recordCount, 4u);
  EXPECT_EQ(table.bufferedRecord, 0u) << "the buffer is read again";
  std::filesystem::resize_file(path, header + 2 * record);
  EXPECT_TRUE(RefreshTable(table));
  EXPECT_EQ(table.header.recordCount, 2u);
  EXPECT_EQ(ReadRecord(table, 3), kRecordNone);
  CloseTable(table);
  EXPECT_EQ(Contents(path)[4], 2) << "the header holds the records there are";
}

// Without a pending write the header's count is read again: a file another
// program rewrote with more records shows them, and nothing is written.
TEST_F(DbfTableTest, RefreshReadsTheCountOfAGrownFile) {
  std::string path = Put("t.dbf", TableBytes(Simple(3)));
  ASSERT_EQ(OpenTable(table, path.c_str(), 1), kOpenReadOnly);
  const Bytes grown = TableBytes(Simple(6));
  // The file is rewritten under its path while the table keeps its handle open.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(grown.data()), static_cast<std::streamsize>(grown.size()));
  EXPECT_TRUE(RefreshTable(table));
  EXPECT_EQ(table.header.recordCount, 6u);
  ASSERT_EQ(ReadRecord(table, 6), kRecordOk);
  // Byte 0 is the deletion flag, so the ID starts at byte 1. The record is one that did not exist
  // when the table was opened.
  EXPECT_EQ(table.recordBuffer[1], '6');
  EXPECT_EQ(table.headerChanged, 0) << "following the file writes nothing";
}

TEST_F(DbfTableTest, OpenWithoutMemoryAnswersFour) {
  std::string path = Put("t.dbf", TableBytes(Simple()));
  for (uint32_t k : {1u, 2u, 4u, 5u}) {  // the path, the first descriptor node, the record block, the write images
    PlatArmFault(kFaultAlloc, k, kFaultFailOnce);
    EXPECT_EQ(OpenTable(table, path.c_str(), 0), kOpenNoMemory) << k;
    PlatDisarmFaults();
    CloseTable(table);
  }
}

}  // namespace
