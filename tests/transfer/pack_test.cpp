// The pack called directly on a browse state, with the fault seam failing
// the k-th read, write, seek, sync or replace for every k: the table and its
// memo file are afterwards either exactly as before or exactly the complete
// result, and no temporary file is left (invariants P1-P7 and P10 of pack_job.cpp);
// the kept index files are written again with the table.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/byte_order.h"
#include "engine/dbf_table.h"
#include "engine/index_build.h"
#include "engine/index_open.h"
#include "index_tables.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "screen/mark_set.h"
#include "shell/browse_indexes.h"
#include "transfer/pack.h"
#include "commands/undo.h"
#include "engine/run_journal.h"
#include "shell/undo_journal.h"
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

// Reads the record count, little-endian, from header bytes 4 to 7. There is no size check, so
// table must hold at least 8 bytes.
uint32_t CountOf(const Bytes& table) { return GetLe32(table.data() + 4); }

TEST_F(PackUnit, EveryFailureLeavesTheOldTableOrTheCompleteOne) {
  MemoBytes memo(2, 64);
  const TableSpec spec = MemoTable(memo);
  Open(spec, memo.bytes());
  // Both files are copied before the first pack. Each run of the sweeps starts from these bytes,
  // and they are also the old state that a stopped pack must leave.
  const Bytes table0 = Contents("t.dbf");
  const Bytes memo0 = Contents("t.FPT");
  ASSERT_EQ(Pack(), kCommandChanged);
  // The pack without a fault supplies the reference result: of five records the second and fourth
  // are deleted, so three remain.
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
    // k ends at 99, so a pack that makes 99 or more calls of one kind leaves reachedEnd false and
    // fails the check after this loop.
    for (uint32_t k = 1; k < 100 && !reachedEnd; ++k) {
      // The run before may have replaced the table, so both files are put back and reopened;
      // otherwise this pack would start from an already packed table.
      Write("t.dbf", table0);
      Write("t.FPT", memo0);
      Reopen();
      // Armed after Reopen, so that the fault falls on a call of the pack and not on one made
      // while reopening.
      PlatArmFault(sweep.kind, k, sweep.mode);
      const CommandResult result = Pack();
      // Fewer than k calls means the fault never struck: if a pack makes 12 seeks, k = 13 gives 12
      // < 13 and the sweep ends after this run's checks.
      reachedEnd = PlatFaultCalls(sweep.kind) < k;
      PlatDisarmFaults();
      const std::string where = "kind " + std::to_string(sweep.kind) + " mode " + std::to_string(sweep.mode) +
                                " k " + std::to_string(k);
      const Bytes after = Contents("t.dbf");
      EXPECT_TRUE(after == table0 || after == complete) << where << " (P3)";
      keptOld += after == table0;
      EXPECT_EQ(Contents("t.FPT"), memo0) << where << " (P4)";
      EXPECT_TRUE(Leftovers().empty()) << where << ": " << (Leftovers().empty() ? "" : Leftovers()[0]) << " (R5)";
      // With this result no table is open, so the checks on the open table further down do not
      // apply and the run ends here.
      if (result == kCommandClose) {
        EXPECT_EQ(after, complete) << where << ": only a failed reopen closes, after the replace";
        EXPECT_EQ(b->table.file, kNoFile) << where;
        continue;
      }
      ASSERT_NE(b->table.file, kNoFile) << where;
      // The count in memory must match the file on disk: 5 when the old table stayed, 3 when the
      // replace went through.
      EXPECT_EQ(b->table.header.recordCount, CountOf(after)) << where << ": the run shows the file it has";
      EXPECT_NE(b->table.memoFile, kNoFile) << where << " (P6)";
    }
    EXPECT_TRUE(reachedEnd) << "kind " << sweep.kind;
    // Without this, a sweep whose faults never stopped the pack would pass the P3 check with the
    // complete table each time and prove nothing about keeping the old one.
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
  EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];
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
  // The header still counts five records while the file now holds three. The copy to compare with
  // is taken after this cut.
  std::filesystem::resize_file(folder / "t.dbf", whole.size() - 2 * ComputedRecordLength(spec));
  const Bytes before = Contents("t.dbf");
  EXPECT_EQ(Pack(), kCommandChanged) << "the error box was shown over the screen";
  EXPECT_EQ(Contents("t.dbf"), before) << "P3";
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(b->table.header.recordCount, 5u);
}

// The memos of the table's records as the engine reads them, record by record.
std::vector<std::string> MemoTexts(DbfTable& t, const std::string& scratch) {
  std::vector<std::string> texts;
  FieldDesc* const memoField = FieldAt(t, 2);
  for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
    EXPECT_EQ(ReadRecord(t, n), kRecordOk);
    t.currentField = memoField;
    const int code = ExportMemo(t, scratch.c_str(), nullptr);
    std::ifstream in(scratch, std::ios::binary);
    texts.push_back(code == kMemoDone ? std::string(std::istreambuf_iterator<char>(in), {}) : "code " + std::to_string(code));
  }
  return texts;
}

// P7: a memo saved a hundred times leaves a hundred copies behind; packing
// with compaction keeps only the kept records' memos, each once, in record
// order: no larger than the same memos written once into a new memo file.
TEST_F(PackUnit, CompactingTheMemoFileKeepsEachLiveMemoOnce) {
  MemoBytes memo(2, 64);
  Open(MemoTable(memo), memo.bytes());
  b->table.currentField = FieldAt(b->table, 2);
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text = "the same memo of record three, saved again " + std::string(static_cast<size_t>(i % 7), '!');
    ASSERT_EQ(ReadRecordFresh(b->table, 3), kRecordOk);
    b->table.currentField = FieldAt(b->table, 2);
    ASSERT_EQ(StoreMemo(b->table, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())),
              kMemoDone);
  }
  const uint64_t grown = Contents("t.FPT").size();
  // The pack's second button: pack and compact.
  Queue({KEY_RIGHT, KEY_ENTER, KEY_ENTER});
  ASSERT_EQ(PackTable(*b), kCommandChanged);
  EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];
  const std::vector<std::string> memos = MemoTexts(b->table, (folder / "memo.txt").string());
  ASSERT_EQ(memos.size(), 3u);
  EXPECT_EQ(memos[1], text) << "record three is the second one kept";

  // The same memos written once, in record order, into a fresh memo file.
  DbfTable once{};
  ASSERT_EQ(CreateMemoFile(once, (folder / "once.fpt").string().c_str(), b->table.memoKind, b->table.memoBlockSize),
            kMemoDone);
  uint32_t block = 0;
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(ReadRecord(b->table, n), kRecordOk);
    b->table.currentField = FieldAt(b->table, 2);
    const int64_t at = MemoBlockNumber(b->table);
    if (at != 0) ASSERT_EQ(CopyMemoFrom(once, b->table, static_cast<uint32_t>(at), &block), kMemoDone);
  }
  PlatFileClose(once.memoFile);
  once.memoFile = kNoFile;
  const uint64_t compacted = Contents("t.FPT").size();
  EXPECT_LE(compacted, Contents("once.fpt").size());
  EXPECT_LT(compacted * 10, grown) << "the hundred copies are gone";
  EXPECT_EQ(b->table.memoFile != kNoFile, true) << "P6";
}

// P7: a kept record whose memo reads as no memo stops the pack, which names
// it; the files stay as they were.
TEST_F(PackUnit, AnUnreadableMemoStopsTheCompactingPack) {
  MemoBytes memo(2, 64);
  TableSpec spec = MemoTable(memo);
  // Record 3's memo reference points past the memo file.
  const size_t at = spec.records[2].size() - 1 - 4;
  spec.records[2][at] = 0x7F;
  Open(spec, memo.bytes());
  const Bytes table0 = Contents("t.dbf"), memo0 = Contents("t.FPT");
  Queue({KEY_RIGHT, KEY_ENTER});
  PackTable(*b);
  EXPECT_TRUE(Shown("Record 3, field NOTE")) << "the record and its field are named";
  EXPECT_EQ(Contents("t.dbf"), table0);
  EXPECT_EQ(Contents("t.FPT"), memo0);
  EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];
}

TEST_F(PackUnit, DeclinedQuestionChangesNothing) {
  MemoBytes memo(2, 64);
  Open(MemoTable(memo), memo.bytes());
  const Bytes before = Contents("t.dbf");
  // Pack() would queue Enter, so this test queues Esc and calls PackTable itself.
  Queue({KEY_ESC});
  EXPECT_EQ(PackTable(*b), kCommandNothing);
  EXPECT_EQ(Contents("t.dbf"), before);
  EXPECT_TRUE(Leftovers().empty());
}

// P7, P10: the pack that compacts the memo file of an indexed table leaves
// each kept record its memo, the index the new record numbers, and an undo
// history begun again with the packed table: nothing of before the pack is
// left to undo, and an undo then writes nothing.
TEST_F(PackUnit, CompactingAnIndexedTableRewritesBothAndBeginsTheHistoryAgain) {
  MemoBytes memo(2, 64);
  TableSpec spec = MemoTable(memo);
  spec.tableFlags = 0x03;
  Open(spec, memo.bytes());
  const IndexTagSpec tags[] = {{"NAME", "NAME", nullptr, 0, 0, 0}};
  ASSERT_EQ(BuildIndexFile((folder / "t.cdx").string().c_str(), kIndexCdx, b->table, "T", tags, 1, 1), kIndexOk);
  OpenBrowseIndexes(*b);
  ASSERT_NE(b->indexes, nullptr);
  StartJournal(*b);
  ASSERT_NE(b->journal, nullptr);
  // A step before the pack: record 5's name changed.
  JournalBeginStep(*b->journal, kStepEdit);
  ASSERT_EQ(ReadRecordFresh(b->table, 5), kRecordOk);
  std::memcpy(b->table.recordBuffer + 1, "Aaron", 5);
  ASSERT_EQ(WriteRecord(b->table), kRecordOk);
  JournalEndStep(*b->journal);
  ASSERT_EQ(UndoableSteps(*b->journal), 1u);
  std::vector<std::string> kept = MemoTexts(b->table, (folder / "memo.txt").string());
  kept.erase(kept.begin() + 3);
  kept.erase(kept.begin() + 1);
  const uint64_t memoBefore = Contents("t.FPT").size();

  Queue({KEY_RIGHT, KEY_ENTER, KEY_ENTER});
  ASSERT_EQ(PackTable(*b), kCommandChanged);
  EXPECT_EQ(b->table.header.recordCount, 3u);
  EXPECT_EQ(MemoTexts(b->table, (folder / "memo.txt").string()), kept);
  EXPECT_LT(Contents("t.FPT").size(), memoBefore) << "the removed records' memos are gone";
  ASSERT_EQ(BuildIndexFile((folder / "fresh.cdx").string().c_str(), kIndexCdx, b->table, "T", tags, 1, 1), kIndexOk);
  EXPECT_EQ(Contents("fresh.cdx"), Contents("t.cdx"));
  std::filesystem::remove(folder / "fresh.cdx");

  ASSERT_NE(b->journal, nullptr) << "a history begins with the packed table";
  EXPECT_EQ(UndoableSteps(*b->journal), 0u);
  const Bytes packed = Contents("t.dbf"), packedMemo = Contents("t.FPT"), packedIndex = Contents("t.cdx");
  waits.clear();
  Queue({KEY_ENTER});
  UndoCommand(*b, false);
  EXPECT_TRUE(Shown("Nothing to undo"));
  EXPECT_EQ(Contents("t.dbf"), packed);
  EXPECT_EQ(Contents("t.FPT"), packedMemo);
  EXPECT_EQ(Contents("t.cdx"), packedIndex);
  std::filesystem::remove(folder / "memo.txt");
  std::vector<std::string> leftovers = Leftovers();
  std::erase(leftovers, "t.cdx");
  EXPECT_TRUE(leftovers.empty()) << leftovers[0] << ": the old journal is gone";
  EndJournal(*b);
  CloseBrowseIndexes(*b);
}

// P10: the kept index file is written again from the packed table and
// replaces its own right after the table; every fault leaves both as they
// were, both complete, or the table complete with the index named as not
// written again.
TEST_F(PackUnit, TheKeptIndexIsWrittenAgainWithTheTable) {
  TableSpec spec = PeopleTable(8, 40);
  spec.tableFlags = 0x01;
  Open(spec);
  // In the order the file lists them, so that a build from the same records
  // writes the same bytes.
  const IndexTagSpec tags[] = {{"LIVE", "NAME", ".NOT. DELETED()", 0, 0, 0}, {"NAME", "NAME", nullptr, 0, 0, 0}};
  const std::string index = (folder / "t.cdx").string();
  ASSERT_EQ(BuildIndexFile(index.c_str(), kIndexCdx, b->table, "T", tags, 2, 1), kIndexOk);
  const Bytes table0 = Contents("t.dbf"), index0 = Contents("t.cdx");
  auto start = [&] {
    CloseBrowseIndexes(*b);
    Write("t.dbf", table0);
    Write("t.cdx", index0);
    Reopen();
    OpenBrowseIndexes(*b);
    ASSERT_NE(b->indexes, nullptr);
  };
  start();
  ASSERT_EQ(Pack(), kCommandChanged);
  const Bytes complete = Contents("t.dbf"), completeIndex = Contents("t.cdx");
  ASSERT_LT(CountOf(complete), 40u);
  ASSERT_NE(completeIndex, index0);
  // The complete index is what a build from the packed table gives.
  ASSERT_EQ(BuildIndexFile((folder / "fresh.cdx").string().c_str(), kIndexCdx, b->table, "T", tags, 2, 1), kIndexOk);
  EXPECT_EQ(Contents("fresh.cdx"), completeIndex);
  std::filesystem::remove(folder / "fresh.cdx");
  ASSERT_NE(b->indexes, nullptr);
  EXPECT_EQ(b->indexes->watching, 1) << "the keeper watches the table opened again";

  for (const int kind : {kFaultWrite, kFaultFlush, kFaultRename}) {
    bool reachedEnd = false;
    int named = 0;
    for (uint32_t k = 1; k < 200 && !reachedEnd; ++k) {
      start();
      waits.clear();
      PlatArmFault(kind, k, kFaultFailOnce);
      Pack();
      reachedEnd = PlatFaultCalls(kind) < k;
      PlatDisarmFaults();
      const std::string where = "kind " + std::to_string(kind) + " k " + std::to_string(k);
      const Bytes after = Contents("t.dbf"), afterIndex = Contents("t.cdx");
      const bool left = Shown("was not written again");
      named += left;
      if (after == table0) EXPECT_EQ(afterIndex, index0) << where << ": the old table keeps its index";
      else if (left) EXPECT_EQ(afterIndex, index0) << where;
      else EXPECT_EQ(afterIndex, completeIndex) << where;
      EXPECT_TRUE(after == table0 || after == complete) << where;
      std::vector<std::string> leftovers = Leftovers();
      std::erase(leftovers, "t.cdx");
      EXPECT_TRUE(leftovers.empty()) << where << ": " << (leftovers.empty() ? "" : leftovers[0]);
    }
    EXPECT_TRUE(reachedEnd) << "kind " << kind;
    if (kind == kFaultRename) EXPECT_GT(named, 0) << "a failed replace of the index is named";
  }
  CloseBrowseIndexes(*b);
}

}  // namespace
