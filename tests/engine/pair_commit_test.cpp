// The pair commit (C1-C5 of pair_commit.cpp) cut off by a crash at every
// change and flush, in every state the volume's page cache could leave, and
// each state then recovered as the next open of the table recovers it: under
// the two target names stand the old pair or the new pair, never one of each,
// no record is left, and the recovery says which it made.
#include <string>
#include <utility>

#include "crash_points.h"
#include "engine/checked_io.h"
#include "engine/pair_commit.h"
#include "engine/temporary_files.h"
#include "engine_test.h"

namespace {

using PairCommitTest = EngineTest;

using Pair = std::pair<std::string, std::string>;  // the table's and the memo file's bytes, "-" for none

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

Pair PairIn(const Files& files) {
  auto text = [&](const char* path) {
    const auto at = files.find(path);
    return at == files.end() ? std::string("-") : std::string(at->second.begin(), at->second.end());
  };
  return {text("v/out.dbf"), text("v/out.fpt")};
}

// A rewrite of target holding text, flushed and closed.
void Written(FileRewrite& r, const char* target, const std::string& text) {
  ASSERT_EQ(RewriteBegin(r, target), kRewriteDone);
  ASSERT_TRUE(WriteAllAt(r.file, 0, text.data(), static_cast<uint32_t>(text.size())));
  ASSERT_TRUE(PlatFileFlush(r.file));
  PlatFileClose(r.file);
  r.file = kNoFile;
}

TEST_F(PairCommitTest, EveryCrashIsRecoveredToTheOldPairOrTheNewOne) {
  const std::string newTable(1500, 'T'), newMemo(2500, 'M');  // several blocks each
  const struct {
    const char* name;
    bool earlier;         // an earlier pair stands under the targets
    bool tableRefused;    // the table's replace fails: the commit goes back (C4)
  } cases[] = {{"over an earlier pair", true, false},
               {"a first pair", false, false},
               {"the table's replace failing", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files before;
    if (c.earlier) before = {{"v/out.dbf", B("old table")}, {"v/out.fpt", B("old memo file")}};
    const Pair old = PairIn(before), fresh = {newTable, newMemo};
    auto run = [&] {
      FileRewrite table{}, memo{}, keep{};
      Written(table, "v/out.dbf", newTable);
      Written(memo, "v/out.fpt", newMemo);
      if (c.earlier) Written(keep, "v/out.fpt", "old memo file");  // C1
      if (c.tableRefused) PlatArmFault(kFaultRename, 3, kFaultFailOnce);  // the record, the memo file, the table
      EXPECT_EQ(CommitPair(table, memo, keep), c.tableRefused ? kPairNotMade : kPairCommitted);
      PlatDisarmFaults();
    };
    const Pair result = c.tableRefused ? old : fresh;
    int completed = 0, rolledBack = 0;
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      MemoryVolume volume;
      for (const auto& [path, bytes] : left) volume.Put(path, bytes);
      const int recovered = RecoverPair("v/out.dbf");
      const Pair now = PairIn(volume.Now());
      EXPECT_TRUE(now == old || now == fresh) << "C5: the table and the memo file of different pairs";
      if (recovered == kPairCompleted) {
        EXPECT_EQ(now, fresh);
      }
      if (recovered == kPairRolledBack) {
        EXPECT_EQ(now, old);
      }
      EXPECT_TRUE(recovered == kPairNoRecord || recovered == kPairCompleted || recovered == kPairRolledBack)
          << recovered;
      completed += recovered == kPairCompleted;
      rolledBack += recovered == kPairRolledBack;
      for (const auto& entry : volume.Now())
        EXPECT_EQ(entry.first.find(".~tab-"), std::string::npos) << entry.first << ": a record is left";
      EXPECT_EQ(RecoverPair("v/out.dbf"), kPairNoRecord) << "recovered once";
      if (end) {
        EXPECT_EQ(now, result);
        EXPECT_EQ(recovered, kPairNoRecord) << "C3: the record goes with the commit";
      }
    });
    EXPECT_GE(completed, 1) << "crashes between the record and the end are completed";
    if (c.tableRefused) {
      EXPECT_GE(rolledBack, 1) << "crashes on the way back go on back";
    }
    std::printf("[ cut-offs ] pair commit %s: %u\n", c.name, cuts);
  }
}

// A record that names files of another folder, or that is damaged, is no
// record of a commit to this table: nothing is renamed or removed.
TEST_F(PairCommitTest, ARecordThatCannotBeReadIsLeftAlone) {
  MemoryVolume volume;
  volume.Put("v/out.dbf", "old table");
  volume.Put("v/out.fpt", "old memo file");
  volume.Put("v/out.dbf.~tab-pair", "TABPAIR1 but nothing of a record");
  const MemoryVolume::Files before = volume.Now();
  EXPECT_EQ(RecoverPair("v/out.dbf"), kPairNoRecord);
  EXPECT_EQ(volume.Now(), before);
}

// The record of a killed process, byte by byte: its files are not
// leftovers while it stands, and its recovery completes the commit.
TEST_F(PairCommitTest, AKilledCommitsFilesStayUntilItIsRecovered) {
  const std::string gone = ".~tab2000000001-";
  const std::string newTable = "t.dbf" + gone + "0", newMemo = "t.FPT" + gone + "0", oldMemo = "t.FPT" + gone + "1";
  Bytes record = B("TABPAIR1");
  for (uint8_t byte : {0x01, 0x94, 0x35, 0x77}) record.push_back(byte);  // 2000000001, little-endian
  for (const std::string& name : {std::string("t.dbf"), newTable, std::string("t.FPT"), newMemo, oldMemo}) {
    record.push_back(static_cast<uint8_t>(name.size()));
    record.push_back(0);
    record.insert(record.end(), name.begin(), name.end());
  }
  uint32_t hash = 2166136261u;  // FNV-1a of all before it
  for (uint8_t byte : record) hash = (hash ^ byte) * 16777619u;
  for (int shift = 0; shift < 32; shift += 8) record.push_back(static_cast<uint8_t>(hash >> shift));

  MemoryVolume volume;
  volume.Put("d/t.dbf", "old table");
  volume.Put("d/t.FPT", "new memo");  // the memo file was replaced, the table not
  volume.Put("d/" + newTable, "new table");
  volume.Put("d/" + oldMemo, "old memo");
  volume.Put("d/t.dbf" + gone + "5", "a leftover");
  volume.Put("d/t.dbf.~tab-pair", record);
  EXPECT_EQ(RemoveLeftoversNear("d/t.dbf"), 1u);
  EXPECT_FALSE(volume.Has("d/t.dbf" + gone + "5"));
  EXPECT_TRUE(volume.Has("d/" + newTable) && volume.Has("d/" + oldMemo)) << "named by the record";
  EXPECT_EQ(RecoverPair("d/t.dbf"), kPairCompleted);
  EXPECT_EQ(volume.Now(), (Files{{"d/t.FPT", B("new memo")}, {"d/t.dbf", B("new table")}}));
}

}  // namespace
