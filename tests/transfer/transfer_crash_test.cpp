// The pack, the import and the text and HTML exports cut off by a crash after
// every change they make on the in-memory volume. What each crash leaves is
// read back with the engine: the table is the old one or the complete new
// one as the writer's invariants promise (P1-P4 of the pack, I1-I3 and W3 of
// the import, T1-T3 and H1 of the exports over R1-R5), and no file is left
// besides the target, its memo file, the sources, and at most one temporary
// file, whose name is never the target's.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crash_unit.h"
#include "engine/byte_order.h"
#include "table_bytes.h"
#include "screen/progress_meter.h"
#include "transfer/export.h"
#include "transfer/import.h"
#include "transfer/pack.h"
#include "transfer_unit.h"

namespace {

// The bytes of a table file up to the end of its counted records: what a
// reader sees of it (bytes past them belong to no record, whatever a crash
// left there).
Bytes Counted(const Bytes& file) {
  if (file.size() < kHeaderSize) return file;
  const uint64_t end = GetLe16(file.data() + 8) + uint64_t{GetLe16(file.data() + 10)} * GetLe32(file.data() + 4);
  return Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(end, file.size())));
}

// The pack's table (MemoTable) and its memo file.
Files PackBefore(const std::string& table, const std::string& memoFile) {
  MemoBytes memo(2, 64);
  const TableSpec spec = MemoTable(memo);
  return {{table, TableBytes(spec)}, {memoFile, memo.bytes()}};
}

// A table of a name and a memo, with count records whose names and memos
// begin with prefix.
Bytes NamesAndMemos(const std::string& prefix, int count, MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 4}};
  for (int i = 1; i <= count; ++i)
    spec.records.push_back(RecordBytes()
                               .CText(prefix + " " + std::to_string(i), 12)
                               .I32(static_cast<int32_t>(memo.Add(prefix + " memo " + std::to_string(i)))));
  return TableBytes(spec);
}

class TransferCrash : public CrashUnit {
 protected:
  void SetUp() override {
    CrashUnit::SetUp();
    table = Path("t.dbf");
    memoFile = Path("t.FPT");
  }

  std::string table, memoFile;

  // The files a full run leaves.
  Files After(const Files& before, const std::function<void()>& run) {
    MemoryVolume volume;
    for (const auto& [path, bytes] : before) volume.Put(path, bytes);
    run();
    return volume.Now();
  }

  // At most one temporary file besides keep, and none under a name of keep
  // or with the extension of target (R2, R5: it is never taken for the
  // target).
  static void AtMostOneTemporary(const Files& left, const std::vector<std::string>& keep, const std::string& target) {
    const std::vector<std::string> strays = Strays(left, keep);
    EXPECT_LE(strays.size(), 1u);
    const std::string extension = target.substr(target.rfind('.'));
    for (const std::string& stray : strays) {
      EXPECT_EQ(stray.rfind(Path0(target), 0), 0u) << stray << " lies beside " << target;
      EXPECT_NE(stray.substr(stray.size() - std::min(stray.size(), extension.size())), extension) << stray;
    }
  }
  static std::string Path0(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
};

// P1-P4: before the replace the table and memo file are byte for byte the
// old ones as far as a reader sees them, but for the header a record
// appended earlier in the run still owed (the close for the replace writes
// it, D2); from the replace on the table is the complete packed one; the
// memo file is never written.
TEST_F(TransferCrash, APackLeavesTheOldTableOrTheCompletePackedOne) {
  const Files before = PackBefore(table, memoFile);
  const struct {
    const char* name;
    bool appendFirst;  // a record appended in the run, its count not yet written
  } cases[] = {{"pack", false}, {"pack after an append", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto open = [&] {
      OpenRun();
      if (c.appendFirst) {
        ASSERT_EQ(ReadRecord(b->table, 1), kRecordOk);
        ASSERT_EQ(AppendRecord(b->table), kRecordOk);
      }
    };
    auto run = [&] {
      open();
      Queue({KEY_ENTER});  // the question
      EXPECT_EQ(PackTable(*b), kCommandChanged);
      CloseRun();
    };
    const Files after = After(before, run);
    // The old table as the run's close would leave it without the pack.
    const Files owed = After(before, [&] {
      open();
      CloseRun();
    });
    // The same with the old header: the appended record written, its count
    // not yet (D2).
    Bytes uncounted = owed.at(table);
    std::copy_n(before.at(table).begin(), kHeaderSize, uncounted.begin());
    const TableRead old = ReadTable(owed, table, "DBF:"), packed = ReadTable(after, table, "DBF:");
    ASSERT_EQ(packed.records.size(), c.appendFirst ? 4u : 3u);
    ASSERT_EQ(std::vector<std::string>(packed.memos.begin(), packed.memos.begin() + 3),
              (std::vector<std::string>{"memo of record 1", "memo of record 3", "memo of record 5"}));
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      ASSERT_EQ(left.count(table), 1u) << "R4: the table's name always holds a table";
      const Bytes file = Counted(left.at(table));
      EXPECT_TRUE(file == Counted(before.at(table)) || file == Counted(uncounted) || file == Counted(owed.at(table)) ||
                  file == Counted(after.at(table)))
          << "P1, P2";
      const TableRead seen = ReadTable(left, table, "DBF:");
      EXPECT_TRUE(seen.records == ReadTable(before, table, "DBF:").records ||
                  (seen.records == old.records && seen.memos == old.memos) ||
                  (seen.records == packed.records && seen.memos == packed.memos));
      EXPECT_EQ(left.at(memoFile), before.at(memoFile)) << "P4";
      AtMostOneTemporary(left, {table, memoFile}, table);
      if (end) {
        EXPECT_EQ(left.at(table), after.at(table)) << "the packed table with its end byte";
        EXPECT_TRUE(Strays(left, {table, memoFile}).empty()) << "R5: the temporary file is gone";
      }
    });
    std::printf("[ cut-offs ] %s: %u\n", c.name, cuts);
  }
}

// I1-I3: the records go past the last counted one and the count is written
// once at the end, so every crash leaves the table reading as before or with
// every source record; W3: the memo texts go to fresh blocks, so the old
// records' memos read as before at every moment.
TEST_F(TransferCrash, AnImportLeavesTheOldTableOrTheCompleteOne) {
  MemoBytes targetMemo(2, 64), sourceMemo(2, 64);
  const std::string source = Path("s.dbf"), sourceMemoFile = Path("s.FPT");
  const Bytes targetBytes = NamesAndMemos("old", 2, targetMemo);
  const Bytes sourceBytes = NamesAndMemos("new", 3, sourceMemo);
  const Files before = {{table, targetBytes}, {memoFile, targetMemo.bytes()},
                        {source, sourceBytes}, {sourceMemoFile, sourceMemo.bytes()}};
  auto run = [&] {
    OpenRun();
    Type(source);
    Queue({KEY_ENTER});
    EXPECT_EQ(ImportRecords(*b), kCommandChanged);
    CloseRun();
  };
  const Files after = After(before, run);
  const TableRead old = ReadTable(before, table, "DBF:"), whole = ReadTable(after, table, "DBF:");
  ASSERT_EQ(whole.records.size(), 5u);
  ASSERT_EQ(whole.memos[4], "new memo 3");
  const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
    const TableRead seen = ReadTable(left, table, "DBF:");
    ASSERT_FALSE(OpenFailed(seen.open));
    EXPECT_FALSE(seen.readError) << "I1: the count never passes the complete records";
    EXPECT_TRUE((seen.records == old.records && seen.memos == old.memos) ||
                (seen.records == whole.records && seen.memos == whole.memos))
        << seen.records.size() << " records";
    EXPECT_EQ(left.at(source), sourceBytes);
    EXPECT_EQ(left.at(sourceMemoFile), sourceMemo.bytes());
    AtMostOneTemporary(left, {table, memoFile, source, sourceMemoFile}, table);
    if (end) {
      EXPECT_EQ(seen.records, whole.records);
      EXPECT_TRUE(Strays(left, {table, memoFile, source, sourceMemoFile}).empty()) << "the scratch file is gone";
    }
  });
  std::printf("[ cut-offs ] import: %u\n", cuts);
}

// T1-T3, H1: under the target's name stands what stood there before (no
// file, or an earlier export) or the complete new export.
TEST_F(TransferCrash, AnExportLeavesTheOldTargetOrTheCompleteOne) {
  MemoBytes memo(2, 64);
  const Files tableFiles = {{table, NamesAndMemos("row", 4, memo)}, {memoFile, memo.bytes()}};
  const struct {
    int format;
    const char* extension;
    bool earlier;  // an earlier export stands under the target's name
  } cases[] = {{0, ".txt", false}, {0, ".txt", true}, {1, ".htm", false}, {1, ".htm", true}};
  for (const auto& c : cases) {
    const std::string target = Path("out") + c.extension;
    SCOPED_TRACE(target + (c.earlier ? " over an earlier export" : " new"));
    Files before = tableFiles;
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    if (c.earlier) before[target] = earlier;
    auto run = [&] {
      OpenRun();
      b->flags |= ExportHeader | ExportFixedWidth | ExportSeparator;
      b->exportSeparator[0] = '|';
      b->exportSeparator[1] = 0;
      b->sortField1 = b->sortField2 = b->sortField3 = -1;
      b->exportFormat = static_cast<uint16_t>(c.format);
      std::snprintf(b->exportName, sizeof b->exportName, "%s", Path("out").c_str());
      char path[kRewritePathMax];
      ExportTargetPath(*b, path);
      ASSERT_EQ(path, target);
      ExportJob job;
      ExportJobParts parts;
      ASSERT_TRUE(FillExportJob(*b, job, parts));
      const JobProgress progress = ScreenJobProgress(*b);
      EXPECT_EQ(RunExport(b->table, job, &progress, nullptr).code, kJobDone);
      FreeExportJobParts(parts);
      CloseRun();
    };
    const Files after = After(before, run);
    ASSERT_EQ(after.count(target), 1u);
    const Bytes& complete = after.at(target);
    ASSERT_GT(complete.size(), 100u);
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      if (left.count(target) == 0) {
        EXPECT_FALSE(c.earlier) << "R1: the earlier export was removed";
      } else {
        EXPECT_TRUE(left.at(target) == complete || (c.earlier && left.at(target) == earlier))
            << "T1, H1: a part of the export stands under the target's name";
      }
      EXPECT_EQ(left.at(table), tableFiles.at(table));
      EXPECT_EQ(left.at(memoFile), tableFiles.at(memoFile));
      AtMostOneTemporary(left, {table, memoFile, target}, target);
      if (end) {
        EXPECT_EQ(left.at(target), complete);
        EXPECT_TRUE(Strays(left, {table, memoFile, target}).empty()) << "R5";
      }
    });
    std::printf("[ cut-offs ] %s export%s: %u\n", c.extension, c.earlier ? " over an earlier one" : "", cuts);
  }
}

}  // namespace
