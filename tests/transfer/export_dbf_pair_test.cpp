// The DBF export's pair of files (the new table and its new memo file) under
// every fault the platform seam can make, under a crash at every change, and
// killed between its two replaces: what stands under the two target names is
// the old pair or the complete new pair, at once or after the recovery of
// the next open, with the one exception D8 and D9 of the writer name.
#include <cstring>
#include <fstream>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/pair_commit.h"
#include "export_unit.h"
#include "crash_points.h"
#include "traced_child.h"
#include "platform/platform.h"
#include "shell/run_recovery.h"

namespace {

using Files = MemoryVolume::Files;

// A table of this system's layout with FoxPro memos: short, long, none.
TableSpec PairTable(Bytes* memoFile) {
  MemoBytes memo(2, 64);
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "a longer memo, line " + std::to_string(i) + "\r\n";
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 8}};
  const char* texts[] = {"first", nullptr, longText.c_str(), "last"};
  for (int r = 0; r < 4; ++r)
    spec.records.push_back(RecordBytes().CText("rec " + std::to_string(r), 12).I64(texts[r] ? memo.Add(texts[r]) : 0));
  *memoFile = memo.bytes();
  return spec;
}

const std::string kOldTable = "old table", kOldMemo = "old memo file";

class DbfPairTest : public ExportUnit {
 protected:
  void SetUp() override {
    ExportUnit::SetUp();
    spec = PairTable(&memo);
    Write("t.fpt", std::string(memo.begin(), memo.end()));
    Open(spec);
    ASSERT_NE(b->table.memoFile, kNoFile);
    b->exportFormat = 2;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(Path(name), std::ios::binary) << bytes; }
  void PutOldPair() {
    Write("out.dbf", kOldTable);
    Write("out.fpt", kOldMemo);
  }
  std::pair<std::string, std::string> Pair() const { return {ReadFile(Path("out.dbf")), ReadFile(Path("out.fpt"))}; }

  TableSpec spec;
  Bytes memo;
};

// Every fault of every kind and mode, at the k-th call for k = 1, 2, …
// until the export completes without reaching k: a failed export was
// reported, and the targets are the old pair (D7, D8) or, after a success,
// the complete new pair; no temporary file is left. When renames fail from
// the table's replace on, the old memo file cannot go back: then, and only
// then, the old table stands beside the new memo file and the copy of the
// old memo file is kept, named in the box (D8), until the recovery puts the
// new table in place (C4, C5).
TEST_F(DbfPairTest, EveryFaultLeavesTheOldPairOrTheNewOne) {
  const std::string source = ReadFile(tablePath), sourceMemo = ReadFile(Path("t.fpt"));
  PutOldPair();
  ASSERT_EQ(RunExport(), 0);
  const auto complete = Pair();
  ASSERT_NE(complete.first, kOldTable);
  const struct { int kind; const char* name; bool shortToo; } kinds[] = {
      {kFaultRead, "read", true}, {kFaultWrite, "write", true}, {kFaultSeek, "seek", false},
      {kFaultFlush, "flush", false}, {kFaultRename, "rename", false}};
  int mixed = 0;
  for (const auto& kind : kinds) {
    for (int mode : {kFaultFailOnce, kFaultFailAfter, kFaultShortOnce, kFaultShortAfter}) {
      if (!kind.shortToo && (mode == kFaultShortOnce || mode == kFaultShortAfter)) continue;
      for (uint32_t k = 1;; ++k) {
        SCOPED_TRACE(std::string(kind.name) + " mode " + std::to_string(mode) + " k " + std::to_string(k));
        PutOldPair();
        b->table.bufferedRecord = 0;  // every record comes from the file
        ResumeInput();
        waits.clear();
        PlatArmFault(kind.kind, k, mode);
        const int result = RunExport();
        const uint32_t calls = PlatFaultCalls(kind.kind);
        PlatDisarmFaults();
        EXPECT_EQ(ReadFile(tablePath), source);
        EXPECT_EQ(ReadFile(Path("t.fpt")), sourceMemo);
        const auto now = Pair();
        std::vector<std::string> stray = StrayFiles();
        if (result == 0) {
          EXPECT_EQ(now, complete);
        } else {
          EXPECT_FALSE(waits.empty()) << "a failure is reported";
          // A replace is a rename: renames failing from then on.
          const bool replacesFail = kind.kind == kFaultRename && mode == kFaultFailAfter;
          if (replacesFail && now == std::make_pair(kOldTable, complete.second)) {
            // C4: the way back failed too; the commit record stands with the
            // new table and the copy of the old memo file (named in the box),
            // and the next recovery completes the commit.
            ++mixed;
            ASSERT_EQ(stray.size(), 3u);
            int copies = 0;
            for (const std::string& name : stray) {
              if (ReadFile(Path(name)) != kOldMemo) continue;
              ++copies;
              bool named = false;
              for (const std::string& wait : waits) named = named || wait.find(name) != std::string::npos;
              EXPECT_TRUE(named) << "the box names " << name;
            }
            EXPECT_EQ(copies, 1) << "the kept copy";
            EXPECT_EQ(RecoverPair(Path("out.dbf").c_str()), kPairCompleted);
            EXPECT_EQ(Pair(), complete);
            stray = StrayFiles();
          } else {
            EXPECT_EQ(now, std::make_pair(kOldTable, kOldMemo));
          }
        }
        EXPECT_TRUE(stray.empty()) << stray.front();
        if (calls < k) {
          EXPECT_EQ(result, 0) << "no fault came";
          break;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_EQ(mixed, 1) << "renames failing from the table's replace on";
}

// Esc in the middle leaves the old pair byte for byte (D2); when the part
// written is kept, the records written so far stand with their memos in the
// new memo file, which replaces its target together with the table.
TEST_F(DbfPairTest, EscLeavesTheOldPairOrKeepsThePartWithItsMemos) {
  CloseTable(b->table);
  RunFree(b->columns);
  b->columns = nullptr;
  const Bytes one = spec.records[2];  // the long memo
  spec.records.assign(3000, one);
  Open(spec);
  b->exportFormat = 2;
  HostEvent esc{};
  esc.kind = kHostEventKey;
  esc.key = KEY_ESC;
  PutOldPair();
  pending.push_back(esc);
  ASSERT_EQ(RunExport(), 0);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ReadFile(TargetPath()), kOldTable);
  EXPECT_EQ(ReadFile(Path("out.fpt")), kOldMemo);
  EXPECT_TRUE(StrayFiles().empty());

  keepStopped = true;
  pending.push_back(esc);
  ASSERT_EQ(RunExport(), 0);
  const uint32_t written = exported;
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 3000u);
  DbfTable t;
  ASSERT_FALSE(OpenFailed(OpenTable(t, TargetPath().c_str(), 1)));
  OpenMemo(t, TargetPath().c_str(), nullptr);
  ASSERT_NE(t.memoFile, kNoFile);
  EXPECT_EQ(t.header.recordCount, written);
  ASSERT_EQ(ReadRecord(t, written), kRecordOk);
  t.currentField = FieldAt(t, 1);
  const std::string scratch = Path("memo.txt");
  ASSERT_EQ(ExportMemo(t, scratch.c_str(), nullptr), kMemoDone);
  EXPECT_EQ(ReadFile(scratch).substr(0, 22), "a longer memo, line 0\r");
  // One memo a record: no more blocks than the records written need.
  EXPECT_EQ(ReadFile(Path("out.fpt")).size() % t.memoBlockSize, 0u);
  EXPECT_LT(ReadFile(Path("out.fpt")).size(), 512u + (written + 1) * 16u * t.memoBlockSize);
  CloseTable(t);
  EXPECT_TRUE(StrayFiles().empty());
}

// A crash at any change or flush of the export, in every state the page
// cache could leave, recovered as the next open of the table recovers it:
// under the target names stand the old pair or the complete new pair (D9;
// C1-C5 of the engine's pair commit), the source untouched; a crash between
// the two replaces is completed.
TEST_F(DbfPairTest, ACrashIsRecoveredToTheOldPairOrTheNewPair) {
  const Bytes table = TableBytes(spec);
  const Files before = {{"v/t.dbf", table},
                        {"v/t.fpt", memo},
                        {"v/out.dbf", Bytes(kOldTable.begin(), kOldTable.end())},
                        {"v/out.fpt", Bytes(kOldMemo.begin(), kOldMemo.end())}};
  CloseTable(b->table);
  std::snprintf(b->fileName, sizeof b->fileName, "v/t.dbf");
  std::snprintf(b->exportName, sizeof b->exportName, "v/out");
  auto run = [&] {
    EXPECT_FALSE(OpenFailed(OpenTable(b->table, "v/t.dbf", 0)));
    OpenMemo(b->table, "v/t.dbf", nullptr);
    EXPECT_EQ(RunExport(), 0);
    CloseTable(b->table);
  };
  Files whole;
  {
    MemoryVolume volume;
    for (const auto& [path, bytes] : before) volume.Put(path, bytes);
    run();
    whole = volume.Now();
  }
  const auto fresh = std::make_pair(whole.at("v/out.dbf"), whole.at("v/out.fpt"));
  const auto old = std::make_pair(before.at("v/out.dbf"), before.at("v/out.fpt"));
  EXPECT_EQ(whole.size(), before.size()) << "no temporary file after the export";
  int between = 0;
  EveryCrash(before, run, [&](const Files& left, bool end) {
    EXPECT_EQ(left.at("v/t.dbf"), table);
    EXPECT_EQ(left.at("v/t.fpt"), memo);
    const bool memoFirst = left.count("v/out.dbf") && left.at("v/out.dbf") == old.first &&
                           left.count("v/out.fpt") && left.at("v/out.fpt") == fresh.second;
    MemoryVolume volume;
    for (const auto& [path, bytes] : left) volume.Put(path, bytes);
    const int recovered = RecoverPair("v/out.dbf");
    ASSERT_TRUE(volume.Has("v/out.dbf") && volume.Has("v/out.fpt"));
    const auto pair = std::make_pair(volume.Contents("v/out.dbf"), volume.Contents("v/out.fpt"));
    EXPECT_TRUE(pair == old || pair == fresh) << "a table beside another pair's memo file";
    if (memoFirst) {
      ++between;
      EXPECT_EQ(recovered, kPairCompleted);
      EXPECT_EQ(pair, fresh);
    }
    if (end) {
      EXPECT_EQ(pair, fresh);
    }
  });
  EXPECT_GE(between, 1) << "the memo file is replaced first";
}

#if defined(TABULOR_TRACED_CHILD)
// The export in a child process killed as it begins to replace the table:
// the old table stands beside the new memo file with the commit record, and
// the next open of the table, or the next export to it, completes the pair
// and says so; every memo then reads as the source's.
TEST_F(DbfPairTest, AnExportKilledBetweenTheReplacesIsCompletedNextTime) {
  const std::string target = Path("out.dbf"), source = b->fileName;
  for (bool byExport : {false, true}) {
    SCOPED_TRACE(byExport ? "the next export" : "the next open");
    PutOldPair();
    auto body = [&] { RunExport(); };
    // The renames: the record into place, the memo file, then the table.
    ASSERT_EQ(KilledAt(body, RenamesAFile, 3, kKillOnEntry), 3u);
    EXPECT_EQ(ReadFile(target), kOldTable) << "killed before the table's replace";
    EXPECT_NE(ReadFile(Path("out.fpt")), kOldMemo);
    EXPECT_TRUE(std::filesystem::exists(target + ".~tab-pair"));

    waits.clear();
    ResumeInput();
    Queue({KEY_ENTER});
    if (byExport) {
      EXPECT_EQ(RunExport(), 0);
    } else {
      std::snprintf(b->fileName, sizeof b->fileName, "%s", target.c_str());
      RecoverAtStart(*b);
      std::snprintf(b->fileName, sizeof b->fileName, "%s", source.c_str());
    }
    bool said = false;
    for (const std::string& wait : waits) said = said || wait.find("it has now been completed") != std::string::npos;
    EXPECT_TRUE(said) << "the recovery is told";
    EXPECT_TRUE(StrayFiles().empty()) << StrayFiles().front();
    DbfTable t;
    ASSERT_FALSE(OpenFailed(OpenTable(t, target.c_str(), 1)));
    OpenMemo(t, target.c_str(), nullptr);
    ASSERT_NE(t.memoFile, kNoFile);
    ASSERT_EQ(t.header.recordCount, spec.records.size());
    const std::string texts[] = {"first", "", "a longer memo, line 0", "last"};
    for (uint32_t r = 1; r <= t.header.recordCount; ++r) {
      ASSERT_EQ(ReadRecord(t, r), kRecordOk);
      t.currentField = FieldAt(t, 1);
      const std::string scratch = Path("memo.txt");
      const int code = ExportMemo(t, scratch.c_str(), nullptr);
      EXPECT_EQ(code, texts[r - 1].empty() ? kMemoNoBlock : kMemoDone) << "record " << r;
      if (code == kMemoDone) {
        EXPECT_EQ(ReadFile(scratch).substr(0, texts[r - 1].size()), texts[r - 1]) << "record " << r;
      }
    }
    CloseTable(t);
  }
}
#endif

}  // namespace
