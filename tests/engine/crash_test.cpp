// What a crash leaves: the writers run on the in-memory volume, whose page
// cache keeps of every file what was flushed and any part of what was not
// (memory_volume.h); every state a crash could leave is opened again and read
// (crash_points.h). It must read as the writer's invariants promise.
#include <gtest/gtest.h>

#include <string>

#include "engine/buffered_writer.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "crash_points.h"
#include "engine_test.h"

namespace {

using CrashTest = EngineTest;

constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};

TEST_F(CrashTest, ARewrittenFileIsTheOldOrTheWholeNewOne) {
  const Bytes old = {'o', 'l', 'd'};
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
  const Bytes whole(text.begin(), text.end());
  auto run = [&] {
    FileRewrite r{};
    ASSERT_EQ(RewriteBegin(r, "d/t.txt"), kRewriteDone);
    for (size_t at = 0; at < whole.size(); at += 1000) {  // several writes
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(1000, whole.size() - at)), done = 0;
      ASSERT_TRUE(PlatFileWrite(r.file, whole.data() + at, n, &done));
    }
    ASSERT_EQ(RewriteCommit(r), kRewriteDone);
  };
  uint32_t changes = EveryCrash({{"d/t.txt", old}}, run, [&](const Files& left, bool end) {
    // R4: under the target's name the old file or the complete new one.
    ASSERT_EQ(left.count("d/t.txt"), 1u);
    const Bytes& target = left.at("d/t.txt");
    EXPECT_TRUE(target == old || target == whole);
    if (end) {
      EXPECT_EQ(target, whole);
    }
    // R2: nothing else but one temporary file beside it.
    EXPECT_LE(left.size(), 2u);
    for (const auto& entry : left) EXPECT_EQ(entry.first.rfind("d/", 0), 0u) << entry.first;
  });
  EXPECT_GE(changes, 3u);  // created, written, replaced
}

class MemoCrash : public CrashTest {
 protected:
  // A table of two records with the memos "first" and "second".
  static Files Before(int kind) {
    MemoBytes memo(kind, 64);
    uint32_t first = memo.Add("first");
    uint32_t second = memo.Add("second");
    TableSpec spec;
    spec.version = kVersions[kind];
    spec.fields = {{"NOTE", 'M', 4}};
    spec.records = {RecordBytes().I32(static_cast<int32_t>(first)), RecordBytes().I32(static_cast<int32_t>(second))};
    return {{"t.dbf", TableBytes(spec)}, {kind == 2 ? "t.FPT" : "t.DBT", memo.bytes()}};
  }
  static bool Open(DbfTable& t) {
    if (OpenFailed(OpenTable(t, "t.dbf", 0))) return false;
    OpenMemo(t, "t.dbf", nullptr);
    t.currentField = t.firstField;
    return t.memoFile != kNoFile;
  }
  static void Store(const std::string& text) {
    DbfTable t;
    ASSERT_TRUE(Open(t));
    ASSERT_EQ(ReadRecord(t, 1), kRecordOk);
    EXPECT_EQ(StoreMemo(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())),
              kMemoDone);
    CloseTable(t);
  }
  // The memo of each record in the files left, "code N" when it cannot be read.
  static std::vector<std::string> Memos(const Files& left) {
    MemoryVolume volume;
    for (const auto& [path, bytes] : left) volume.Put(path, bytes);
    DbfTable t;
    std::vector<std::string> memos;
    if (Open(t)) {
      for (uint32_t n = 1; n <= t.header.recordCount && ReadRecord(t, n) == kRecordOk; ++n) {
        int code = ExportMemo(t, "out", nullptr);
        Bytes text = volume.Contents("out");
        memos.push_back(code == kMemoDone ? std::string(text.begin(), text.end()) : "code " + std::to_string(code));
      }
    }
    CloseTable(t);
    return memos;
  }
};

// W4: a memo that does not fit its old blocks goes to fresh ones, and the
// field takes the new block number last: every crash leaves the old memo or
// the new one. W3: the other memo is never touched.
TEST_F(MemoCrash, AnAppendedMemoIsTheOldOrTheNewOne) {
  const std::string longer(600, 'L');  // more than a dBase III block of 512
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    EveryCrash(Before(kind), [&] { Store(longer); }, [&](const Files& left, bool end) {
      std::vector<std::string> memos = Memos(left);
      ASSERT_EQ(memos.size(), 2u);
      if (end) {
        EXPECT_EQ(memos[0], longer);
      } else {
        EXPECT_TRUE(memos[0] == "first" || memos[0] == longer) << memos[0];
      }
      EXPECT_EQ(memos[1], "second");
    });
  }
}

// W5: a memo rewritten in its own blocks is readable at every moment: the
// text goes first and the block header (kinds 1, 2) or the end mark of the
// old text (kind 0) last, so a crash leaves the old memo, the new one, or
// the new text's start under the old length. The other memo stays.
TEST_F(MemoCrash, AMemoRewrittenInPlaceStaysReadable) {
  const std::string longer = "longer, yet inside the old memo's block";  // 39 < 56
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    uint32_t changes = EveryCrash(Before(kind), [&] { Store(longer); }, [&](const Files& left, bool end) {
      std::vector<std::string> memos = Memos(left);
      ASSERT_EQ(memos.size(), 2u);
      if (end) {
        EXPECT_EQ(memos[0], longer);
      }
      EXPECT_TRUE(memos[0] == "first" || memos[0] == longer || memos[0] == longer.substr(0, 5)) << memos[0];
      EXPECT_EQ(memos[1], "second");
    });
    EXPECT_GE(changes, 2u);  // text, then end mark or block header
  }
}

}  // namespace

namespace {

// A small table for the record writers: three records of a text, a number
// and a date field.
TableSpec ThreeRecords() {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 5}, {"DAY", 'D', 8}};
  for (int i = 1; i <= 3; ++i)
    spec.records.push_back(
        RecordBytes().CText("name " + std::to_string(i), 10).Text("   " + std::to_string(i) + "0", 5).Text("2024010" + std::to_string(i), 8));
  return spec;
}

// The whole state a reader sees: the header image as stored and every
// counted record.
struct Seen {
  Bytes header;
  std::vector<Bytes> records;
  bool operator==(const Seen&) const = default;
};

Seen SeenIn(const Files& files) {
  const TableRead read = ReadTable(files, "t.dbf");
  EXPECT_FALSE(OpenFailed(read.open)) << "code " << read.open;
  EXPECT_FALSE(read.readError) << "the header counts a record the file does not hold (D2)";
  const Bytes& file = files.at("t.dbf");
  return Seen{Bytes(file.begin(), file.begin() + std::min<size_t>(file.size(), kHeaderSize)), read.records};
}

void SetText(DbfTable& t, uint32_t field, const char* text) {
  SelectField(t, field);
  ASSERT_EQ(SetFieldText(t, text), 0) << text;
}

struct RecordWriterCase {
  const char* name;
  const char* holds;  // the invariant the case holds
  void (*change)(DbfTable& t);
  bool datedAfter = false;  // the run's first record write: its header's date follows it (D5)
};

// One table of cases for WriteRecord, AppendRecord and FlushHeader: each
// changes the table through the engine, closes it, and every crash must
// leave the table exactly as before or exactly as after, never a state in
// between: no record with some fields old and some new (D1), no count of a
// record that is not all on the file and no appended record short of its
// bytes (D2), no header half old (D3); the first record write of a run may
// be cut before the header's new date (D5). Nothing but the table file exists.
TEST_F(CrashTest, RecordAndHeaderWritesLeaveTheOldOrTheNewTable) {
  static const RecordWriterCase cases[] = {
      {"one field of a middle record", "D1, D5",
       [](DbfTable& t) {
         ASSERT_EQ(ReadRecord(t, 2), kRecordOk);
         SetText(t, 1, "77");
         ASSERT_EQ(WriteRecord(t), kRecordOk);
       },
       true},
      {"every field and the flag of the last record", "D1, D5",
       [](DbfTable& t) {
         ASSERT_EQ(ReadRecord(t, 3), kRecordOk);
         SetText(t, 0, "renamed");
         SetText(t, 1, "12345");
         SetText(t, 2, "20251231");
         t.recordBuffer[0] = '*';
         ASSERT_EQ(WriteRecord(t), kRecordOk);
       },
       true},
      {"two records appended", "D2",
       [](DbfTable& t) {
         for (const char* name : {"fourth", "fifth"}) {
           SetText(t, 0, name);
           ASSERT_EQ(AppendRecord(t), kRecordOk);
         }
       }},
      {"one record appended, the header flushed at once", "D2, D3",
       [](DbfTable& t) {
         SetText(t, 0, "fourth");
         ASSERT_EQ(AppendRecord(t), kRecordOk);
         FlushHeader(t);
         ASSERT_EQ(t.headerChanged, 0);
       }},
      {"the header's date and flags byte", "D3",
       [](DbfTable& t) {
         t.header.updateYear = 125;
         t.header.updateMonth = 12;
         t.header.updateDay = 22;
         t.header.tableFlags = 0x02;
         t.headerChanged |= kHeaderEdited;
         FlushHeader(t);
       }},
  };
  for (const RecordWriterCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (" + c.holds + ")");
    const Files before = {{"t.dbf", TableBytes(ThreeRecords())}};
    auto run = [&] {
      DbfTable t;
      ASSERT_EQ(OpenTable(t, "t.dbf", 0), 0);
      c.change(t);
      CloseTable(t);
    };
    Files after;
    {
      MemoryVolume volume;
      volume.Put("t.dbf", before.at("t.dbf"));
      run();
      after = volume.Now();
    }
    const Seen old = SeenIn(before), whole = SeenIn(after);
    const Seen undated{old.header, whole.records};
    ASSERT_NE(old, whole);
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      const Seen seen = SeenIn(left);
      EXPECT_TRUE(seen == old || seen == whole || (c.datedAfter && seen == undated))
          << "a state between the old table and the new one";
      if (end) {
        EXPECT_EQ(seen, whole);
      }
      EXPECT_TRUE(Strays(left, {"t.dbf"}).empty());
    });
    EXPECT_GE(cuts, 1u);
    std::printf("[ cut-offs ] %s: %u\n", c.name, cuts);
  }
}

}  // namespace
