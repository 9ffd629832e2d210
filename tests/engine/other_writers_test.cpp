// Tables as other programs write them, read as their readers read them: a
// field list ended by 0x0A, a count beyond the file, blank dates of zeros,
// fields of types the engine does not know, G and P, a two-digit update
// year; and why a table opened read-only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/autoincrement.h"
#include "engine/byte_order.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

constexpr const char* kTable = "t.dbf";

TableSpec Simple(int records) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 6}, {"BORN", 'D', 8}};
  for (int i = 1; i <= records; ++i) spec.records.push_back(RecordBytes().Text("n" + std::to_string(i), 6).Text("20240131", 8));
  return spec;
}

class OtherWriters : public EngineTest {
 protected:
  MemoryVolume volume;
};

// A field list ended by 0x0A opens; nothing is written for it, a record
// write leaves it, and the header editor's write puts the standard 0x0D.
TEST_F(OtherWriters, AFieldListEndedByALineFeedOpensAndStaysUnlessTheHeaderIsEdited) {
  TableSpec spec = Simple(2);
  spec.tail = {0x0A};
  const Bytes bytes = TableBytes(spec);
  volume.Put(kTable, bytes);
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  EXPECT_EQ(table.fieldCount, 2);
  EXPECT_EQ(table.header.recordCount, 2u);
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "x");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(volume.Contents(kTable)[96], 0x0A) << "a record write leaves the field list";
  table.header.tableFlags = 0x01;
  table.headerChanged |= kHeaderEdited;
  FlushHeader(table);
  EXPECT_EQ(table.headerChanged, 0);
  CloseTable(table);
  const Bytes after = volume.Contents(kTable);
  EXPECT_EQ(after[96], 0x0D) << "the header editor's write ends the field list as the standard does";
  EXPECT_EQ(after[28], 0x01);

  // Opened and closed only: nothing written at all.
  volume.Put(kTable, bytes);
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  EXPECT_TRUE(RefreshTable(table) == false);
  CloseTable(table);
  EXPECT_EQ(volume.Contents(kTable), bytes);
}

// A header that counts more records than the file holds: the records there
// are shown, the claimed count kept for the notice, nothing written.
TEST_F(OtherWriters, ACountBeyondTheFileShowsTheRecordsThere) {
  struct Case {
    const char* what;
    uint32_t claimed;
    size_t cut;  // bytes of the last record left
    uint32_t present;
  } cases[] = {
      {"three counted, two there", 3, 0, 2},
      {"three counted, two and half of one there", 3, 7, 2},
      {"a billion counted, none there", 1000000000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec spec = Simple(c.present);
    spec.recordCount = c.claimed;
    Bytes bytes = TableBytes(spec);
    bytes.insert(bytes.end(), c.cut, 'z');
    volume.Put(kTable, bytes);
    ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
    EXPECT_EQ(table.header.recordCount, c.present);
    EXPECT_EQ(table.claimedCount, c.claimed);
    EXPECT_EQ(ReadRecord(table, c.present), c.present == 0 ? kRecordNone : kRecordOk);
    EXPECT_FALSE(RefreshTable(table));
    CloseTable(table);
    EXPECT_EQ(volume.Contents(kTable), bytes) << "never written for it";
  }
}

// Each form of a blank date other writers store reads blank; real dates and
// other digits stay as stored.
TEST_F(OtherWriters, DatesOfZerosAreBlank) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"00000000", "        "}, {"       0", "        "}, {"        ", "        "},
      {"20240131", "20240131"}, {"00000001", "00000001"}, {"2024 131", "2024 131"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TableSpec spec = Simple(0);
    spec.records = {RecordBytes().Text("x", 6).Text(c.stored, 8)};
    volume.Put(kTable, TableBytes(spec));
    ASSERT_EQ(OpenTable(table, kTable, 1), kOpenReadOnly);
    SelectField(table, 1);
    char text[kFieldTextSize];
    FieldText(table, text, true);
    EXPECT_STREQ(text, c.shown);
    CloseTable(table);
  }
}

// Fields of types the engine does not know: shown as stored, named
// "Unknown", never written by a record write, blank in a record the user
// adds.
TEST_F(OtherWriters, FieldsOfUnknownTypesAreShownAndNeverWritten) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 4}, {"O", 'O', 8}, {"AT", '@', 8}, {"PLUS", '+', 4}, {"Z", 'Z', 3}};
  spec.records = {RecordBytes().Text("a", 4).Fill(8, 'o').Fill(8, '@').Raw({7, 0, 0, 0}).Text("zz", 3)};
  volume.Put(kTable, TableBytes(spec));
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  for (uint32_t i = 1; i < 5; ++i) {
    const FieldDesc& f = *FieldAt(table, i);
    SCOPED_TRACE(std::string(1, static_cast<char>(f.type)));
    EXPECT_FALSE(IsKnownType(f.type));
    EXPECT_FALSE(IsFieldWritable(table, f));
    SelectField(table, i);
    char type[kTypeTextSize];
    EXPECT_NE(std::strstr(FieldTypeText(table, type), "Unknown"), nullptr) << type;
  }
  SelectField(table, 1);
  char text[kFieldTextSize];
  FieldText(table, text, true);
  EXPECT_STREQ(text, "oooooooo");
  const Bytes before = volume.Contents(kTable);
  ASSERT_EQ(ReadRecordFresh(table, 1), kRecordOk);
  for (uint32_t i = 1; i < 5; ++i) {
    SelectField(table, i);
    SetFieldText(table, "typed");
  }
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(volume.Contents(kTable), before) << "only unknown fields were typed in: nothing written";
  ASSERT_EQ(ReadRecordFresh(table, 1), kRecordOk);
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
  CloseTable(table);
  const Bytes after = volume.Contents(kTable);
  const size_t added = ComputedHeaderLength(spec) + ComputedRecordLength(spec);
  EXPECT_EQ(Bytes(after.begin() + added, after.begin() + added + ComputedRecordLength(spec)),
            Bytes(RecordBytes().Text("a", 4).Fill(8, ' ').Fill(8, ' ').Fill(4, ' ').Fill(3, ' ')))
      << "copied from record 1, its unknown fields blank";
}

// G and P show their type's name when they refer to an object, nothing when
// empty; typed text never reaches them, an empty one clears them.
TEST_F(OtherWriters, GeneralAndPictureShowTheirName) {
  struct Case {
    const char* what;
    bool standard;
    char type;
    uint16_t length;
    Bytes stored;
    const char* shown;
  } cases[] = {
      {"standard G10 with a block", true, 'G', 10, Bytes{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '1', '2'}, "General"},
      {"standard G10 blank", true, 'G', 10, Bytes(10, ' '), ""},
      {"standard P10 of zeros", true, 'P', 10, Bytes(10, '0'), ""},
      {"Visual FoxPro G4 with a block", true, 'G', 4, Bytes{3, 0, 0, 0}, "General"},
      {"this system's P4 with a block", false, 'P', 4, Bytes{0, 0, 1, 0}, "Picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec spec;
    spec.version = c.length == 4 ? 0x30 : 0x83;
    spec.standard = c.standard;
    if (c.length == 4) {
      spec.tail = Bytes(264, 0);
      spec.tail[0] = 0x0D;
    }
    spec.fields = {{"OBJ", c.type, c.length}};
    Bytes record{' '};
    record.insert(record.end(), c.stored.begin(), c.stored.end());
    spec.records = {record};
    volume.Put(kTable, TableBytes(spec));
    ASSERT_FALSE(OpenFailed(OpenTableAs(table, kTable, 0, c.standard ? 2 : 1)));
    SelectField(table, 0);
    char text[kFieldTextSize];
    FieldText(table, text, true);
    EXPECT_STREQ(text, c.shown);
    EXPECT_EQ(SetFieldText(table, "General"), kStoreDone);
    EXPECT_EQ(Bytes(table.recordBuffer + 1, table.recordBuffer + 1 + c.length), c.stored) << "typed text left it";
    SetFieldText(table, "");
    EXPECT_TRUE(IsFieldBlank(table)) << "an empty text clears it";
    CloseTable(table);
  }
}

// The update year of writers that keep its last two digits, in the standard
// layout; this system's own tables count from 1900 whatever the byte.
TEST_F(OtherWriters, TheUpdateYearAndTheByteWrittenForIt) {
  struct Case {
    uint8_t stored;
    uint8_t layout;
    int year;
    uint8_t written;  // for 2027
  } cases[] = {
      {27, kLayoutStandard, 2027, 27}, {79, kLayoutStandard, 2079, 27}, {80, kLayoutStandard, 1980, 127},
      {127, kLayoutStandard, 2027, 127}, {27, kLayoutSystem, 1927, 127}, {125, kLayoutSystem, 2025, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.layout));
    DbfHeader h;
    h.updateYear = c.stored;
    EXPECT_EQ(UpdateYear(h, c.layout), c.year);
    EXPECT_EQ(YearByte(h, c.layout, 2027), c.written);
  }
}

// Why a table opened read-only: asked for, another holder writing it, a
// file that may not be written.
TEST_F(OtherWriters, ReadOnlySaysWhy) {
  volume.Put(kTable, TableBytes(Simple(1)));
  ASSERT_EQ(OpenTable(table, kTable, 1), kOpenReadOnly);
  EXPECT_EQ(table.readOnlyWhy, kReadOnlyAsked);
  CloseTable(table);
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  EXPECT_EQ(table.readOnlyWhy, kWritable);
  CloseTable(table);
  volume.SetReadOnly(kTable);
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadOnly);
  EXPECT_EQ(table.readOnlyWhy, kReadOnlyDenied);
}

// On a real file (natively and under wine): the open for writing shares
// writing, as the programs that share a table open it, so the table's own
// application, a reader and a second run of this system leave it writable;
// only a holder that shares no writing (a program's use alone) makes it
// read-only, and one that shares nothing keeps it out altogether.
using RealFile = EngineTest;
TEST_F(RealFile, TheOpenForWritingSharesWritingAndMeetsOnlyAHolderThatDoesNot) {
  const std::string path = Put("t.dbf", TableBytes(Simple(1)));
  struct Case {
    const char* holder;
    uint32_t flags;  // 0: another run of this system
    int code;
    uint8_t why;
  } cases[] = {
      {"another run", 0, kOpenReadWrite, kWritable},
      {"the application, sharing both", kFileRead | kFileWrite | kShareRead | kShareWrite, kOpenReadWrite, kWritable},
      {"a reader, sharing both", kFileRead | kShareRead | kShareWrite, kOpenReadWrite, kWritable},
      {"a writer sharing reading only", kFileRead | kFileWrite | kShareRead, kOpenReadOnly, kReadOnlyInUse},
      {"a reader sharing reading only", kFileRead | kShareRead, kOpenReadOnly, kReadOnlyInUse},
      {"a holder sharing nothing", kFileRead | kFileWrite, kOpenNoFile, kReadOnlyInUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    DbfTable first;
    PlatFile holder = kNoFile;
    if (c.flags == 0) ASSERT_EQ(OpenTable(first, path.c_str(), 0), kOpenReadWrite);
    else ASSERT_NE(holder = PlatFileOpen(path.c_str(), c.flags), kNoFile);
    EXPECT_EQ(OpenTable(table, path.c_str(), 0), c.code);
    EXPECT_EQ(table.readOnlyWhy, c.why);
    if (c.code == kOpenReadWrite) {
      // and the holder's own kind of open still goes through beside it
      const uint32_t again = c.flags != 0 ? c.flags : kFileRead | kFileWrite | kShareRead | kShareWrite;
      const PlatFile third = PlatFileOpen(path.c_str(), again);
      EXPECT_NE(third, kNoFile);
      PlatFileClose(third);
    }
    CloseTable(table);
    CloseTable(first);
    PlatFileClose(holder);
  }
}

// The memo kind a new table takes from its source when its version names
// none: the source's open memo file's.
TEST_F(OtherWriters, AVersionWithoutMemoKindTakesTheSourcesMemoFile) {
  DbfTable source;
  source.header.version = 0x84;
  source.memoKind = kMemoDbase4;
  EXPECT_EQ(MemoKindFor(0x84, source), -1) << "no memo file open";
  source.memoFile = 7;  // any open file
  EXPECT_EQ(MemoKindFor(0x84, source), kMemoDbase4);
  EXPECT_EQ(MemoKindFor(0x03, source), -1) << "another version";
  EXPECT_EQ(MemoKindFor(0x30, source), kMemoFoxPro) << "a version of its own kind";
  source.memoFile = kNoFile;
}

}  // namespace
