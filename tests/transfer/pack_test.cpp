// The pack called directly on a browse state, with the fault seam failing
// the k-th read, write, seek, sync or replace for every k: the table and its
// memo file are afterwards either exactly as before or exactly the complete
// result, and no temporary file is left (invariants P1-P6 of pack.cpp).
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/byte_order.h"
#include "engine/dbf_table.h"
#include "screen/mark_set.h"
#include "transfer/pack.h"
#include "transfer_unit.h"

namespace {

class PackUnit : public TransferUnit {
 protected:
  // The pack with its question answered.
  CommandResult Pack() {
    Queue({KEY_ENTER});
    return PackTable(*b);
  }
  static bool Shown(const std::string& text) {
    for (const std::string& w : waits)
      if (w.find(text) != std::string::npos) return true;
    return false;
  }
};

uint32_t CountOf(const Bytes& table) { return GetLe32(table.data() + 4); }

TEST_F(PackUnit, EveryFailureLeavesTheOldTableOrTheCompleteOne) {
  MemoBytes memo(2, 64);
  const TableSpec spec = MemoTable(memo);
  Open(spec, memo.bytes());
  const Bytes table0 = Contents("t.dbf");
  const Bytes memo0 = Contents("t.FPT");
  ASSERT_EQ(Pack(), kCommandChanged);
  const Bytes complete = Contents("t.dbf");
  ASSERT_EQ(CountOf(complete), 3u);
  ASSERT_NE(b->table.memoFile, kNoFile) << "P6: the memo file is open again";

  const struct {
    int kind;
    int mode;
  } sweeps[] = {
      {kFaultRead, kFaultFailOnce},  {kFaultRead, kFaultShortOnce},  {kFaultRead, kFaultFailAfter},
      {kFaultWrite, kFaultFailOnce}, {kFaultWrite, kFaultShortOnce}, {kFaultWrite, kFaultShortAfter},
      {kFaultSeek, kFaultFailOnce},  {kFaultFlush, kFaultFailOnce},  {kFaultRename, kFaultFailOnce},
  };
  for (const auto& sweep : sweeps) {
    bool reachedEnd = false;
    int keptOld = 0;  // runs the fault stopped before the replace
    for (uint32_t k = 1; k < 100 && !reachedEnd; ++k) {
      Write("t.dbf", table0);
      Write("t.FPT", memo0);
      Reopen();
      PlatArmFault(sweep.kind, k, sweep.mode);
      const CommandResult result = Pack();
      reachedEnd = PlatFaultCalls(sweep.kind) < k;
      PlatDisarmFaults();
      const std::string where = "kind " + std::to_string(sweep.kind) + " mode " + std::to_string(sweep.mode) +
                                " k " + std::to_string(k);
      const Bytes after = Contents("t.dbf");
      EXPECT_TRUE(after == table0 || after == complete) << where << " (P3)";
      keptOld += after == table0;
      EXPECT_EQ(Contents("t.FPT"), memo0) << where << " (P4)";
      EXPECT_TRUE(Leftovers().empty()) << where << ": " << (Leftovers().empty() ? "" : Leftovers()[0]) << " (R5)";
      if (result == kCommandClose) {
        EXPECT_EQ(after, complete) << where << ": only a failed reopen closes, after the replace";
        EXPECT_EQ(b->table.file, kNoFile) << where;
        continue;
      }
      ASSERT_NE(b->table.file, kNoFile) << where;
      EXPECT_EQ(b->table.header.recordCount, CountOf(after)) << where << ": the run shows the file it has";
      EXPECT_NE(b->table.memoFile, kNoFile) << where << " (P6)";
    }
    EXPECT_TRUE(reachedEnd) << "kind " << sweep.kind;
    EXPECT_GT(keptOld, 0) << "kind " << sweep.kind << ": some fault must stop the pack";
  }
}

// P2, P3: the rebuilt table is synced before it replaces the table; a sync
// that fails alone keeps the table as it was, and no replace is tried.
TEST_F(PackUnit, AFailedSyncAloneStopsTheReplace) {
  MemoBytes memo(2, 64);
  Open(MemoTable(memo), memo.bytes());
  const Bytes before = Contents("t.dbf");
  PlatArmFault(kFaultFlush, 1, kFaultFailOnce);
  PlatArmFault(kFaultRename, 0, kFaultFailOnce);  // counts the replaces from here
  Pack();
  EXPECT_GE(PlatFaultCalls(kFaultFlush), 1u);
  EXPECT_EQ(PlatFaultCalls(kFaultRename), 0u) << "no replace after the failed sync";
  PlatDisarmFaults();
  EXPECT_TRUE(Shown("Cannot write the file")) << "the failure is reported";
  EXPECT_EQ(Contents("t.dbf"), before);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(b->table.header.recordCount, 5u);
}

TEST_F(PackUnit, RebuiltTableKeepsTheStructureAndDropsBytesPastTheFields) {
  MemoBytes memo(2, 64);
  TableSpec spec = MemoTable(memo);
  spec.tableFlags = 0x02;
  spec.reserved[3] = 0x5A;
  spec.recordLength = ComputedRecordLength(spec) + 3;  // three bytes past the last field
  for (Bytes& r : spec.records) r.insert(r.end(), {'x', 'y', 'z'});
  Open(spec, memo.bytes());
  const Bytes before = Contents("t.dbf");
  const Bytes memo0 = Contents("t.FPT");
  Bytes header29(before.begin() + 29, before.begin() + 32);
  header29[0] = 0x65;  // a code page mark
  Bytes withMark = before;
  std::memcpy(withMark.data() + 29, header29.data(), 3);
  Write("t.dbf", withMark);
  const Bytes cpg = {'C', 'P', '8', '6', '6'};
  Write("t.cpg", cpg);
  Reopen();

  ASSERT_EQ(Pack(), kCommandChanged);
  const Bytes after = Contents("t.dbf");
  EXPECT_EQ(Contents("t.cpg"), cpg) << "the code page file beside the table stays";
  const uint16_t headerLength = GetLe16(before.data() + 8);
  const uint16_t oldLength = GetLe16(before.data() + 10);
  ASSERT_EQ(GetLe16(after.data() + 8), headerLength) << "P5";
  const uint16_t newLength = GetLe16(after.data() + 10);
  EXPECT_EQ(newLength, oldLength - 3);
  EXPECT_EQ(CountOf(after), 3u);
  EXPECT_EQ(after.size(), headerLength + 3u * newLength + 1);
  EXPECT_EQ(after.back(), 0x1A) << "the end byte after the last record";
  EXPECT_TRUE(std::equal(before.begin() + 12, before.begin() + 28, after.begin() + 12)) << "header bytes 12-27";
  EXPECT_EQ(after[28], 0x02) << "the table flags stay";
  EXPECT_EQ(after[29], 0x65) << "the code page mark stays";
  EXPECT_TRUE(std::equal(before.begin() + 32, before.begin() + headerLength, after.begin() + 32))
      << "descriptors (one _NullFlags) and the tail as they were";
  for (const auto& [kept, source] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 4}}) {
    const auto from = before.begin() + headerLength + source * oldLength;
    EXPECT_TRUE(std::equal(from, from + newLength, after.begin() + headerLength + kept * newLength)) << kept;
  }
  EXPECT_EQ(Contents("t.FPT"), memo0) << "P4: the memo file keeps its size and blocks";
  EXPECT_EQ(b->table.header.recordLength, newLength);
  EXPECT_NE(b->table.nullFlags, nullptr);
}

TEST_F(PackUnit, WithoutDeletedRecordsTheRecordsStayAndTheMarksGo) {
  MemoBytes memo(2, 64);
  TableSpec spec = MemoTable(memo);
  for (Bytes& r : spec.records) r[0] = ' ';
  Open(spec, memo.bytes());
  const Bytes before = Contents("t.dbf");
  SetMark(*b, 2);
  b->markedOnly = 1;
  ASSERT_EQ(Pack(), kCommandChanged);
  const Bytes after = Contents("t.dbf");
  ASSERT_EQ(after.size(), before.size() + 1) << "and the end byte";
  EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), after.begin() + 4)) << "all but the update date";
  EXPECT_EQ(b->marks, nullptr);
  EXPECT_EQ(b->markedCount, 0u);
  EXPECT_EQ(b->markedOnly, 0);
  EXPECT_EQ(b->rowMap[0], 1u);
  EXPECT_EQ(b->lastRow, 4) << "the window shows the five records from the first";
}

// Another program cut the last two records off after the screen was drawn
// (a redraw would have followed the file): the pack meets a file shorter
// than its count.
TEST_F(PackUnit, AFileShorterThanItsCountIsNotReplaced) {
  MemoBytes memo(2, 64);
  TableSpec spec = MemoTable(memo);
  Open(spec, memo.bytes());
  const Bytes whole = Contents("t.dbf");
  std::filesystem::resize_file(folder / "t.dbf", whole.size() - 2 * ComputedRecordLength(spec));
  const Bytes before = Contents("t.dbf");
  EXPECT_EQ(Pack(), kCommandChanged) << "the error box was shown over the screen";
  EXPECT_EQ(Contents("t.dbf"), before) << "P3";
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(b->table.header.recordCount, 5u);
}

TEST_F(PackUnit, DeclinedQuestionChangesNothing) {
  MemoBytes memo(2, 64);
  Open(MemoTable(memo), memo.bytes());
  const Bytes before = Contents("t.dbf");
  Queue({KEY_ESC});
  EXPECT_EQ(PackTable(*b), kCommandNothing);
  EXPECT_EQ(Contents("t.dbf"), before);
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
