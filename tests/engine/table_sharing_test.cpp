// The table beside another program: a second handle (another program, on
// the in-memory volume, which runs natively and under wine alike) changes,
// grows, cuts or packs the file between this system's read and its write,
// or holds the locks its family takes; and afterwards every record and the
// count are what both programs meant (D1-D6 of table_writes.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/autoincrement.h"
#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/field_values.h"
#include "engine/local_time.h"
#include "engine/table_locks.h"
#include "engine_test.h"
#include "memory_volume.h"
#include "other_program.h"

namespace {

constexpr const char* kTable = "t.dbf";

Bytes Person(const std::string& name, int qty, bool deleted = false) {
  char text[8];
  std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(qty));
  RecordBytes r;
  if (deleted) r.Deleted();
  return r.Text(name, 10).Text(text, 6);
}

// A dBase III table as other programs write it: NAME C(10), QTY N(6,2).
TableSpec People(int n) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 6, 2}};
  for (int i = 1; i <= n; ++i) spec.records.push_back(Person("name " + std::to_string(i), i));
  return spec;
}

constexpr uint32_t kHeaderLength = 32 + 2 * 32 + 1, kRecordLength = 17;
uint64_t RecordAt(uint32_t n) { return kHeaderLength + uint64_t{n - 1} * kRecordLength; }

class TableSharing : public EngineTest {
 protected:
  void Open(const TableSpec& spec) {
    volume.Put(kTable, TableBytes(spec));
    ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  }
  // The other program: a handle of its own, written and closed.
  void OtherWrites(uint64_t at, const Bytes& bytes) {
    const PlatFile other = PlatFileOpen(kTable, kFileRead | kFileWrite | kShareRead | kShareWrite);
    ASSERT_NE(other, kNoFile);
    ASSERT_TRUE(WriteAllAt(other, at, bytes.data(), static_cast<uint32_t>(bytes.size())));
    PlatFileClose(other);
  }
  void OtherSetsCount(uint32_t count) {
    Bytes b(4);
    PutLe32(b.data(), count);
    OtherWrites(4, b);
  }
  // What a reader of the file sees afterwards: the count and every record.
  std::vector<Bytes> Records() const {
    const Bytes file = volume.Contents(kTable);
    std::vector<Bytes> records;
    const uint32_t count = GetLe32(file.data() + 4);
    for (uint32_t n = 1; n <= count; ++n) {
      if (RecordAt(n) + kRecordLength > file.size()) {
        ADD_FAILURE() << "the header counts record " << n << " the file does not hold";
        break;
      }
      records.emplace_back(file.begin() + RecordAt(n), file.begin() + RecordAt(n) + kRecordLength);
    }
    return records;
  }
  void SetText(uint32_t field, const char* text) {
    SelectField(table, field);
    ASSERT_EQ(SetFieldText(table, text), kStoreDone) << text;
  }
  MemoryVolume volume;
};

// Another program sets record 4's QTY between this system's read and its
// write of record 4's NAME: both values stand, and nothing else changed.
// When both changed QTY the write is refused and the other's value stays.
TEST_F(TableSharing, AWriteChangesOnlyItsOwnFieldsOfTheRecordAsTheFileHoldsItNow) {
  struct Case {
    const char* what;
    int ownField;
    const char* own;
    int code;
    Bytes record4;  // afterwards
  } cases[] = {
      {"another field", 0, "Zed", kRecordOk, Person("Zed", 66)},
      {"the same field, the same value", 1, "66", kRecordOk, Person("name 4", 66)},
      {"the same field, another value", 1, "7", kRecordConflict, Person("name 4", 66)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    Open(People(5));
    ASSERT_EQ(ReadRecordFresh(table, 4), kRecordOk);
    const Bytes theirs = Person("name 4", 66);
    OtherWrites(RecordAt(4), theirs);
    SetText(c.ownField, c.own);
    EXPECT_EQ(WriteRecord(table), c.code);
    std::vector<Bytes> expected = {Person("name 1", 1), Person("name 2", 2), Person("name 3", 3), c.record4,
                                   Person("name 5", 5)};
    EXPECT_EQ(Records(), expected);
    if (c.code == kRecordOk) {
      EXPECT_EQ(Bytes(table.recordBuffer, table.recordBuffer + kRecordLength), c.record4) << "the buffer as written";
    } else {
      EXPECT_EQ(table.bufferedRecord, 0u) << "D4: the refused buffer is forgotten";
    }
  }
}

// Another program appends three records (its count written) after this run
// read the count: this run's append goes after them, never over them, and
// its count counts all; the other program's header bytes stay.
TEST_F(TableSharing, AnAppendGoesAfterTheRecordsAnotherProgramAppended) {
  Open(People(4));
  Bytes theirs;
  for (int i = 5; i <= 7; ++i) {
    const Bytes r = Person("theirs " + std::to_string(i), i);
    theirs.insert(theirs.end(), r.begin(), r.end());
  }
  OtherWrites(RecordAt(5), theirs);
  OtherSetsCount(7);
  OtherWrites(14, {0x5A});  // a byte of its own in the header (a transaction flag)
  SetText(0, "mine");
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
  EXPECT_EQ(table.header.recordCount, 8u);
  EXPECT_EQ(table.bufferedRecord, 8u);
  CloseTable(table);
  const std::vector<Bytes> records = Records();
  ASSERT_EQ(records.size(), 8u);
  for (int i = 5; i <= 7; ++i) EXPECT_EQ(records[i - 1], Person("theirs " + std::to_string(i), i)) << i;
  EXPECT_EQ(records[7], Person("mine", 1)) << "appended from record 1's buffer";
  const Bytes file = volume.Contents(kTable);
  EXPECT_EQ(file[14], 0x5A) << "the other program's header byte is not written back stale";
  EXPECT_EQ(file.size(), RecordAt(9) + 1) << "the end byte after the last record";
  EXPECT_EQ(file.back(), 0x1A);
}

// Another program rewrites the table with fewer records, or packs it in
// place, between this run's read and its write: the write is refused, the
// file stays as the other program left it.
TEST_F(TableSharing, AWriteAfterAnotherProgramRemovedRecordsIsRefused) {
  struct Case {
    const char* what;
    uint32_t record;  // read, then written
    std::vector<Bytes> left;
  } cases[] = {
      {"cut to five of eight records, record 8 written", 8,
       {Person("name 1", 1), Person("name 2", 2), Person("name 3", 3), Person("name 4", 4), Person("name 5", 5)}},
      {"packed in place, record 4 written: it holds record 5 now", 4,
       {Person("name 1", 1), Person("name 2", 2), Person("name 4", 4), Person("name 5", 5), Person("name 6", 6),
        Person("name 7", 7), Person("name 8", 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    TableSpec spec = People(8);
    spec.records[2] = Person("name 3", 3, true);
    Open(spec);
    ASSERT_EQ(ReadRecordFresh(table, c.record), kRecordOk);
    // The other program's new file: its records, its count, cut after them.
    Bytes rest;
    for (const Bytes& r : c.left) rest.insert(rest.end(), r.begin(), r.end());
    OtherWrites(RecordAt(1), rest);
    OtherSetsCount(static_cast<uint32_t>(c.left.size()));
    {
      const PlatFile other = PlatFileOpen(kTable, kFileRead | kFileWrite | kShareRead | kShareWrite);
      ASSERT_TRUE(PlatFileSetSize(other, static_cast<int64_t>(RecordAt(static_cast<uint32_t>(c.left.size()) + 1))));
      PlatFileClose(other);
    }
    const Bytes before = volume.Contents(kTable);
    SetText(0, "X");
    EXPECT_EQ(WriteRecord(table), kRecordGone);
    EXPECT_EQ(volume.Contents(kTable), before) << "nothing written";
    EXPECT_EQ(Records(), c.left);
    // An editor starting on any record now is sent to the table as it is.
    EXPECT_EQ(ReadRecordFresh(table, 2), kRecordGone);
    EXPECT_TRUE(RefreshTable(table));
    EXPECT_EQ(table.header.recordCount, c.left.size());
    EXPECT_EQ(ReadRecordFresh(table, 2), kRecordOk) << "once the count is taken again";
  }
}

// A blank record, not NUL bytes: the live flag, each field's blank form in
// its layout, no null bit, the end byte after it.
TEST_F(TableSharing, AddARecordWritesABlankRecord) {
  struct Case {
    const char* what;
    TableSpec spec;
    Bytes record;
  } cases[] = {
      {"standard: blanks", [] {
         TableSpec s;
         s.version = 0x03;
         s.standard = true;
         s.fields = {{"NAME", 'C', 10}, {"N", 'N', 4, 1}};
         return s;
       }(),
       RecordBytes().Fill(10, ' ').Fill(4, ' ')},
      {"this system's layout: C with count 0, binary forms zero, the null bit clear", [] {
         TableSpec s;
         s.version = 0x30;
         s.fields = {{"NAME", 'C', 12, 0, 0x02}, {"QTY", 'I', 4}, {"TAG", 'V', 6}, NullFlagsSpec(1)};
         s.tail = Bytes(264, 0);
         s.tail[0] = 0x0D;
         return s;
       }(),
       RecordBytes().CText("", 12).I32(0).Fill(5, ' ').Raw({0, 0x02})},  // TAG's length bit 0x02, null bit 0x01 clear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    volume.Put(kTable, TableBytes(c.spec));
    ASSERT_FALSE(OpenFailed(OpenTable(table, kTable, 0)));
    ASSERT_EQ(AppendBlankRecord(table), kRecordOk);
    CloseTable(table);
    const Bytes file = volume.Contents(kTable);
    const uint16_t header = ComputedHeaderLength(c.spec);
    ASSERT_EQ(file.size(), header + c.record.size() + 1);
    EXPECT_EQ(Bytes(file.begin() + header, file.end() - 1), c.record);
    EXPECT_EQ(file.back(), 0x1A);
    EXPECT_EQ(GetLe32(file.data() + 4), 1u);
  }
}

// Another program holds a lock of its family: the write waits a while,
// then is refused, says which record, and writes nothing.
TEST_F(TableSharing, ALockAnotherProgramHoldsRefusesTheWrite) {
  struct Case {
    const char* family;
    uint8_t tableFlags;  // FoxPro: 0x01 a structural index
    uint64_t offset;     // of record 2's lock, the header's, or a file lock
    uint64_t length;
    bool append;
  } cases[] = {
      {"dBase record", 0, 0xEFFFFFFE - 2, 1, false},
      {"dBase header", 0, 0xEFFFFFFE, 1, false},
      {"Clipper record", 0, 1000000000 + 2, 1, false},
      {"FoxPro record", 0, 0x40000000 + RecordAt(2), 1, false},
      {"FoxPro record with a structural index", 0x01, 0x7FFFFFFE - 2, 1, false},
      {"Clipper file lock", 0, 1000000000 + 1, 1000000000, false},
      {"dBase append", 0, 0xEFFFFFFF, 1, true},
      {"Clipper header", 0, 1000000000, 1, true},
      {"FoxPro header", 0, 0x40000000, 1, true},
      {"FoxPro header with a structural index", 0x01, 0x7FFFFFFE, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    CloseTable(table);
    TableSpec spec = People(3);
    spec.tableFlags = c.tableFlags;
    Open(spec);
    const PlatFile other = PlatFileOpen(kTable, kFileRead | kFileWrite | kShareRead | kShareWrite);
    ASSERT_TRUE(PlatFileLock(other, c.offset, c.length));
    const Bytes before = volume.Contents(kTable);
    const uint32_t start = PlatTickCount();
    if (c.append) {
      EXPECT_EQ(AppendRecordAndCount(table), kRecordLocked);
    } else {
      ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
      SetText(0, "locked");
      EXPECT_EQ(WriteRecord(table), kRecordLocked);
    }
    EXPECT_GE(PlatTickCount() - start, kLockWaitMilliseconds - 20) << "it waited for the lock";
    EXPECT_EQ(volume.Contents(kTable), before) << "nothing written";
    // Released, the same write goes through.
    PlatFileUnlock(other, c.offset, c.length);
    if (c.append) {
      EXPECT_EQ(AppendRecordAndCount(table), kRecordOk);
    } else {
      ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
      SetText(0, "free");
      EXPECT_EQ(WriteRecord(table), kRecordOk);
    }
    PlatFileClose(other);
  }
}

// A record written while appended records wait for their count: the append
// locks stay held through the record's own locks (which share the dBase
// header byte with them), so another program still cannot append.
TEST_F(TableSharing, ARecordWrittenWhileAppendsWaitKeepsTheAppendLocks) {
  // Record 1's dBase lock byte lies right below the header byte, record 2's
  // apart from it.
  for (uint32_t record : {1u, 2u}) {
    SCOPED_TRACE(record);
    CloseTable(table);
    Open(People(3));
    ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
    ASSERT_EQ(AppendRecord(table), kRecordOk);
    ASSERT_EQ(ReadRecord(table, record), kRecordOk);
    SetText(0, "edited");
    EXPECT_EQ(WriteRecord(table), kRecordOk) << "its own append locks do not stand in the way";
    const PlatFile other = PlatFileOpen(kTable, kFileRead | kFileWrite | kShareRead | kShareWrite);
    EXPECT_FALSE(PlatFileLock(other, 0xEFFFFFFE, 1)) << "the header byte is still this table's";
    FlushHeader(table);
    EXPECT_TRUE(PlatFileLock(other, 0xEFFFFFFE, 1)) << "free once the count is written";
    PlatFileClose(other);
  }
}

// Visual FoxPro's autoincrement: I with flags 0x0C, the next value at
// descriptor bytes 19-22 and the step at 23.
Bytes Counted(uint32_t next, uint8_t step) {
  TableSpec spec;
  spec.version = 0x30;
  spec.standard = true;
  spec.fields = {{"ID", 'I', 4, 0, 0x0C}, {"NAME", 'C', 8}};
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  spec.records = {RecordBytes().I32(1).Text("first", 8)};
  Bytes bytes = TableBytes(spec);
  PutLe32(bytes.data() + 32 + 19, next);
  bytes[32 + 23] = step;
  return bytes;
}
constexpr uint32_t kCountedHeader = 32 + 2 * 32 + 264;

uint32_t CounterOnFile(const Bytes& file) { return GetLe32(file.data() + 32 + 19); }

TEST_F(TableSharing, AnAddedRecordTakesTheAutoincrementValueAsTheFileHoldsIt) {
  volume.Put(kTable, Counted(10, 5));
  ASSERT_EQ(OpenTable(table, kTable, 0), kOpenReadWrite);
  ASSERT_TRUE(IsAutoIncrement(table, *table.firstField));
  EXPECT_FALSE(IsFieldWritable(table, *table.firstField)) << "the editors show it read-only";
  ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);  // from record 1's buffer, ID 1
  SelectField(table, 0);
  char text[kFieldTextSize];
  FieldText(table, text, false);
  EXPECT_STREQ(text, "         10");
  EXPECT_EQ(CounterOnFile(volume.Contents(kTable)), 15u);
  // Another program's appends moved the counter on meanwhile.
  Bytes counter(4);
  PutLe32(counter.data(), 100);
  OtherWrites(32 + 19, counter);
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
  FieldText(table, text, false);
  EXPECT_STREQ(text, "        100");
  // A record write never writes the counter field.
  ASSERT_EQ(ReadRecordFresh(table, 1), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "77");
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  CloseTable(table);
  const Bytes file = volume.Contents(kTable);
  EXPECT_EQ(CounterOnFile(file), 105u);
  EXPECT_EQ(GetLe32(file.data() + kCountedHeader + 1), 1u) << "record 1 keeps its ID";
  EXPECT_EQ(GetLe32(file.data() + 4), 3u);
}

}  // namespace

namespace {

// Another program put a new table in the file's place (a pack writes a new
// file and renames it over the old): a redraw follows it when its header and
// fields are the same, and writes go to it; one of another structure is not
// followed, and no write reaches the file that is gone from the path.
TEST_F(TableSharing, AFileAnotherProgramPutInThePathsPlaceIsFollowed) {
  struct Case {
    const char* what;
    TableSpec spec;
    bool followed;
  } cases[] = {
      {"the same fields, fewer records", People(2), true},
      {"another field list", [] {
         TableSpec s = People(2);
         s.fields[1] = {"QTY", 'N', 6, 1};
         return s;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    Open(People(5));
    TableSpec renamed = c.spec;
    renamed.records[1] = Person("renamed", 2);
    volume.Put("t.new", TableBytes(renamed));
    ASSERT_TRUE(PlatFileReplace("t.new", kTable));
    EXPECT_EQ(RefreshTable(table), c.followed);
    EXPECT_EQ(ReadRecordFresh(table, 2), c.followed ? kRecordOk : kRecordGone);
    if (!c.followed) continue;
    EXPECT_EQ(table.header.recordCount, 2u);
    SetText(1, "9");
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    EXPECT_EQ(Records(), (std::vector<Bytes>{Person("name 1", 1), Person("renamed", 9)}));
  }
}

}  // namespace

namespace {

// On a real file, natively and under wine: another handle (a second program's
// on Windows, whose locks belong to handles; open-file-description locks on
// POSIX) holds dBase's lock of record 2: the write is refused; let go, it
// goes through.
using RealFileLocks = EngineTest;
TEST_F(RealFileLocks, AnotherHandlesLockRefusesTheWrite) {
  const std::string path = Put("t.dbf", TableBytes(People(3)));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  // Opened as a reader may open it beside this writer.
  const PlatFile other = PlatFileOpen(path.c_str(), kFileRead | kShareRead | kShareWrite);
  ASSERT_NE(other, kNoFile);
  ASSERT_TRUE(PlatFileLock(other, 0xEFFFFFFE - 2, 1));
  const Bytes before = Contents(path);
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "locked");
  EXPECT_EQ(WriteRecord(table), kRecordLocked);
  EXPECT_EQ(Contents(path), before);
  ASSERT_TRUE(PlatFileUnlock(other, 0xEFFFFFFE - 2, 1));
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SetFieldText(table, "free");
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  PlatFileClose(other);
  CloseTable(table);
  const Bytes after = Contents(path);
  EXPECT_EQ(std::string(after.begin() + RecordAt(2) + 1, after.begin() + RecordAt(2) + 5), "free");
}

// Two runs of this system on one real file, both open for writing (natively
// and under wine): each changes its own field of the same record, each adds
// a record, and the file ends with both changes and both records; while one
// run's added record waits for its count, the other's append is refused
// and writes nothing.
TEST_F(RealFileLocks, TwoRunsWriteBesideEachOther) {
  const std::string path = Put("t.dbf", TableBytes(People(3)));
  DbfTable other;
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  ASSERT_EQ(OpenTable(other, path.c_str(), 0), kOpenReadWrite);
  // A run's edit of one field of record n, as its editors make it.
  auto edit = [](DbfTable& run, uint32_t n, uint32_t field, const char* text) {
    if (ReadRecordFresh(run, n) != kRecordOk) return false;
    SelectField(run, field);
    SetFieldText(run, text);
    return true;
  };
  ASSERT_TRUE(edit(table, 2, 0, "first"));
  ASSERT_TRUE(edit(other, 2, 1, "42"));
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(WriteRecord(other), kRecordOk);

  ASSERT_TRUE(edit(table, 1, 0, "added 1"));
  ASSERT_EQ(AppendRecord(table), kRecordOk);  // its count still to be written
  const Bytes waiting = Contents(path);
  ASSERT_TRUE(edit(other, 1, 0, "added 2"));
  EXPECT_EQ(AppendRecordAndCount(other), kRecordLocked);
  EXPECT_EQ(Contents(path), waiting) << "the refused append wrote nothing";
  FlushHeader(table);
  ASSERT_TRUE(edit(other, 1, 0, "added 2"));
  EXPECT_EQ(AppendRecordAndCount(other), kRecordOk);
  CloseTable(other);
  CloseTable(table);

  const Bytes after = Contents(path);
  ASSERT_EQ(after.size(), RecordAt(6) + 1);
  EXPECT_EQ(after[4], 5) << "the count holds both added records";
  auto record = [&](uint32_t n) {
    return Bytes(after.begin() + static_cast<std::ptrdiff_t>(RecordAt(n)),
                 after.begin() + static_cast<std::ptrdiff_t>(RecordAt(n) + kRecordLength));
  };
  EXPECT_EQ(record(2), Person("first", 42));
  EXPECT_EQ(record(4), Person("added 1", 1));
  EXPECT_EQ(record(5), Person("added 2", 1));
  EXPECT_EQ(after.back(), 0x1A);
}

// A whole-table run's file locks on a real file (natively and under wine): a
// lock of any family another program holds refuses them, nothing held; held,
// they keep every family's record and append locks out, while this run's own
// record writes and appends go through inside them and leave them whole; let
// go, the other program locks again.
TEST_F(RealFileLocks, TheTableLocksKeepEveryFamilyOutButLetThisRunWrite) {
  const std::string path = Put("t.dbf", TableBytes(People(3)));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  OtherProgram other(path);
  ASSERT_NE(other.file, kNoFile);
  const uint64_t kAppendBytes[] = {0xEFFFFFFF, 1000000000, 0x40000000};  // dBase, Clipper, FoxPro
  std::vector<uint64_t> held;
  for (int family = 0; family < OtherProgram::kFamilies; ++family)
    held.push_back(OtherProgram::RecordLockAt(family, 2, kHeaderLength, kRecordLength));
  held.insert(held.end(), std::begin(kAppendBytes), std::end(kAppendBytes));
  for (uint64_t at : held) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(PlatFileLock(other.file, at, 1));
    EXPECT_FALSE(TakeTableLocks(table));
    EXPECT_EQ(table.tableLocks.held, 0);
    ASSERT_TRUE(PlatFileUnlock(other.file, at, 1));
  }

  ASSERT_TRUE(TakeTableLocks(table));
  EXPECT_EQ(other.RecordLocksTaken(2, kHeaderLength, kRecordLength), 0);
  for (uint64_t at : kAppendBytes) EXPECT_FALSE(PlatFileLock(other.file, at, 1)) << at;
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "mine");
  EXPECT_EQ(WriteRecord(table), kRecordOk) << "its own record locks lie inside the file locks";
  EXPECT_EQ(AppendRecordAndCount(table), kRecordOk);
  EXPECT_EQ(other.RecordLocksTaken(2, kHeaderLength, kRecordLength), 0) << "the writes left the file locks whole";
  EXPECT_EQ(other.RecordLocksTaken(4, kHeaderLength, kRecordLength), 0);
  ReleaseTableLocks(table);
  EXPECT_EQ(other.RecordLocksTaken(2, kHeaderLength, kRecordLength), OtherProgram::kFamilies);
  CloseTable(table);
  const Bytes after = Contents(path);
  EXPECT_EQ(after[4], 4);
  EXPECT_EQ(std::string(after.begin() + RecordAt(2) + 1, after.begin() + RecordAt(2) + 5), "mine");
}

// While this run's appended record waits for its count it holds the append
// locks; a record write meanwhile (whose dBase header byte lies inside them)
// goes through on a real file (natively and under wine) and leaves them
// whole: another program takes none of them until the count is written.
TEST_F(RealFileLocks, ARecordWriteWhileAnAppendWaitsLeavesTheAppendLocksWhole) {
  const std::string path = Put("t.dbf", TableBytes(People(3)));
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  OtherProgram other(path);
  const uint64_t kAppendBytes[] = {0xEFFFFFFE, 0xEFFFFFFF, 1000000000, 0x40000000};
  auto appendLocksTaken = [&] {
    int taken = 0;
    for (uint64_t at : kAppendBytes)
      if (PlatFileLock(other.file, at, 1)) {
        PlatFileUnlock(other.file, at, 1);
        ++taken;
      }
    return taken;
  };
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  EXPECT_EQ(appendLocksTaken(), 0);
  ASSERT_EQ(ReadRecordFresh(table, 1), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "mine");
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(appendLocksTaken(), 0) << "the record write let go of none of them";
  EXPECT_EQ(other.RecordLocksTaken(1, kHeaderLength, kRecordLength), OtherProgram::kFamilies);
  FlushHeader(table);
  EXPECT_EQ(appendLocksTaken(), 4);
}

}  // namespace

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TwoProcesses = EngineTest;

// A byte of a classic fcntl lock, as the table's own program (a Harbour or
// dosemu FoxPro process) takes it; answers whether it was taken.
bool ClassicLock(int fd, off_t at, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  return fcntl(fd, F_SETLK, &lock) == 0;
}

// Another process holds Clipper's lock of record 2: this process's write of
// record 2 is refused until it lets go. And while this process's appended
// record waits for its count, the other process cannot take the header's
// append lock; once the count is written it can.
TEST_F(TwoProcesses, LocksKeepEachOtherOut) {
  const std::string path = Put("t.dbf", TableBytes(People(3)));
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other program: its own descriptor and classic locks.
    const int fd = open(path.c_str(), O_RDWR);
    char step = ClassicLock(fd, 1000000000 + 2, F_WRLCK) ? 'L' : 'x';
    (void)!write(toParent[1], &step, 1);
    (void)!read(toChild[0], &step, 1);  // let go
    ClassicLock(fd, 1000000000 + 2, F_UNLCK);
    (void)!write(toParent[1], "U", 1);
    (void)!read(toChild[0], &step, 1);  // try the header while the parent appends
    step = ClassicLock(fd, 1000000000, F_WRLCK) ? 'H' : 'b';
    if (step == 'H') ClassicLock(fd, 1000000000, F_UNLCK);
    (void)!write(toParent[1], &step, 1);
    (void)!read(toChild[0], &step, 1);  // and once its count is written
    step = ClassicLock(fd, 1000000000, F_WRLCK) ? 'H' : 'b';
    (void)!write(toParent[1], &step, 1);
    _exit(0);
  }
  char step = 0;
  ASSERT_EQ(read(toParent[0], &step, 1), 1);
  ASSERT_EQ(step, 'L') << "the other process holds record 2's lock";
  ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
  const Bytes before = Contents(path);
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SelectField(table, 0);
  SetFieldText(table, "locked");
  EXPECT_EQ(WriteRecord(table), kRecordLocked);
  EXPECT_EQ(Contents(path), before) << "nothing written";
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  ASSERT_EQ(read(toParent[0], &step, 1), 1);
  ASSERT_EQ(ReadRecordFresh(table, 2), kRecordOk);
  SetFieldText(table, "free");
  EXPECT_EQ(WriteRecord(table), kRecordOk);

  ASSERT_EQ(AppendRecord(table), kRecordOk);  // its count waits: the append locks stay
  ASSERT_EQ(write(toChild[1], "h", 1), 1);
  ASSERT_EQ(read(toParent[0], &step, 1), 1);
  EXPECT_EQ(step, 'b') << "the header's lock is this process's while its count waits";
  FlushHeader(table);
  ASSERT_EQ(write(toChild[1], "h", 1), 1);
  ASSERT_EQ(read(toParent[0], &step, 1), 1);
  EXPECT_EQ(step, 'H') << "released with the count";
  int status = 0;
  waitpid(child, &status, 0);
  CloseTable(table);
  EXPECT_EQ(GetLe32(Contents(path).data() + 4), 4u);
}

}  // namespace
#endif
