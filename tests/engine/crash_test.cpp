// What a crash leaves: the writers run on the in-memory volume, and for every
// change they make (creation, write, deletion, rename, replace) the files as
// they stood right after it are opened again and read. A crash there must
// leave a table and memo that read as the writer's invariants promise.
#include <gtest/gtest.h>

#include <string>

#include "engine/buffered_writer.h"
#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

using Files = MemoryVolume::Files;
using CrashTest = EngineTest;

constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};

// Every crash point of run, from the first change to the last; check gets
// what each left, and whether it is the end of the run. Answers the number of
// changes of a whole run.
template <typename Run, typename Check>
uint32_t EveryCrash(const Files& before, Run run, Check check) {
  uint32_t changes = 0;
  {
    MemoryVolume volume;
    for (const auto& [path, bytes] : before) volume.Put(path, bytes);
    run();
    changes = volume.Changes();
  }
  for (uint32_t k = 1; k <= changes; ++k) {
    Files left;
    {
      MemoryVolume volume;
      for (const auto& [path, bytes] : before) volume.Put(path, bytes);
      volume.CrashAfter(k);
      run();
      left = volume.Left();
    }
    SCOPED_TRACE("crash after change " + std::to_string(k) + " of " + std::to_string(changes));
    check(left, k == changes);
  }
  return changes;
}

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
    EXPECT_EQ(StoreMemo(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                        static_cast<uint32_t>(MemoBlockNumber(t))),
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
