// Storing edited memo text: each kind's own layout, always in fresh blocks
// (the old memo untouched, even when the text would fit it), and the
// writer's invariants (W1-W7 at the top of memo_write.cpp) under injected
// write failures and a full disk.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};

class MemoWrite : public EngineTest {
 protected:
  // A table of two records with memos "first" and "second" (blocks 8 and 9
  // with 64-byte blocks; dBase III: blocks 1 and 2).
  void Build(int kind, uint16_t blockSize = 64) {
    CloseTable(table);  // the files of an earlier Build are rewritten
    kind_ = kind;
    MemoBytes memo(kind, blockSize);
    blocks_[0] = memo.Add("first");
    blocks_[1] = memo.Add("second");
    memoPath = Put(kind == 2 ? "t.FPT" : "t.DBT", memo.bytes());
    TableSpec spec;
    spec.version = kVersions[kind];
    spec.fields = {{"NOTE", 'M', 4}};
    spec.records = {RecordBytes().I32(static_cast<int32_t>(blocks_[0])),
                    RecordBytes().I32(static_cast<int32_t>(blocks_[1]))};
    tablePath = Put("t.dbf", TableBytes(spec));
    Reopen();
  }
  void Reopen() {
    CloseTable(table);
    ASSERT_EQ(OpenTable(table, tablePath.c_str(), 0), kOpenReadWrite);
    OpenMemo(table, tablePath.c_str(), nullptr);
    ASSERT_NE(table.memoFile, kNoFile);
    SelectField(table, 0);
  }
  int Store(uint32_t record, const std::string& text) {
    EXPECT_EQ(ReadRecord(table, record), kRecordOk);
    return StoreMemo(table, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  }
  // The memo of record n as ExportMemo gives it, after reopening the files.
  std::string Memo(uint32_t record, int* code = nullptr) {
    Reopen();
    EXPECT_EQ(ReadRecord(table, record), kRecordOk);
    std::string out = Path("out.txt");
    int c = ExportMemo(table, out.c_str(), nullptr);
    if (code != nullptr) *code = c;
    else EXPECT_EQ(c, kMemoDone);
    Bytes b = Contents(out);
    return std::string(b.begin(), b.end());
  }
  uint32_t NextFree() {
    Bytes b = Contents(memoPath);
    return kind_ == 2 ? uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3]
                      : b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
  }
  uint32_t BlockOf(uint32_t record) {
    Reopen();
    EXPECT_EQ(ReadRecord(table, record), kRecordOk);
    return static_cast<uint32_t>(MemoBlockNumber(table));
  }

  int kind_ = 0;
  int64_t blocks_[2] = {};
  std::string tablePath, memoPath;
};

// W5: a text that would fit the old memo's blocks still goes to a fresh
// block; every byte before it stays (but for the counter).
TEST_F(MemoWrite, ShorterTextGoesToAFreshBlockToo) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Build(kind);
    uint32_t next = NextFree();
    Bytes before = Contents(memoPath);
    ASSERT_EQ(Store(1, "1st"), kMemoDone);
    EXPECT_EQ(Memo(1), "1st");
    EXPECT_EQ(Memo(2), "second");
    EXPECT_EQ(BlockOf(1), next);
    EXPECT_EQ(NextFree(), next + 1);
    const Bytes after = Contents(memoPath);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), after.begin() + 4));
  }
}

TEST_F(MemoWrite, LongerTextIsAppendedWhole) {
  const std::string longText(10000, 'w');  // far more than one 64-byte block
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Build(kind);
    uint32_t next = NextFree();
    ASSERT_EQ(Store(1, longText), kMemoDone);
    EXPECT_EQ(BlockOf(1), next);
    EXPECT_EQ(Memo(1), longText);
    EXPECT_EQ(Memo(2), "second");
    uint32_t blockSize = kind == 0 ? 512 : 64;
    uint32_t blocks = (10000 + (kind == 0 ? 1 : 8) + blockSize - 1) / blockSize;
    EXPECT_EQ(NextFree(), next + blocks);
    EXPECT_EQ(Contents(memoPath).size(), uint64_t{next + blocks} * blockSize);
  }
}

TEST_F(MemoWrite, RecordWithoutMemoGetsFreshBlocks) {
  Build(2);
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  SetMemoBlockNumber(table, 0);
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  uint32_t next = NextFree();
  ASSERT_EQ(Store(2, "new"), kMemoDone);
  EXPECT_EQ(BlockOf(2), next);
  EXPECT_EQ(Memo(2), "new");
  Bytes header = Contents(memoPath);
  EXPECT_EQ(header[6] << 8 | header[7], 64);  // block 0 keeps its block size
}

TEST_F(MemoWrite, StaleCounterNeverOverwritesOtherMemos) {
  // W3: a counter behind the file's end does not place the text over memo 2.
  Build(1);
  Bytes memo = Contents(memoPath);
  memo[0] = 1;
  memo[1] = memo[2] = memo[3] = 0;
  Put("t.DBT", memo);
  Reopen();
  uint32_t fileBlocks = static_cast<uint32_t>(memo.size() / 64);
  ASSERT_EQ(Store(1, std::string(200, 'z')), kMemoDone);
  EXPECT_EQ(BlockOf(1), fileBlocks);
  EXPECT_EQ(Memo(2), "second");
  EXPECT_EQ(Memo(1), std::string(200, 'z'));
}

// W3: a memo file whose last memo ends inside its block, without padding,
// and whose counter names that block: the new memo starts at the next whole
// block, and the last memo stays whole.
TEST_F(MemoWrite, NewMemoNeverStartsInsideThePartlyUsedLastBlock) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Build(kind);
    const uint32_t blockSize = kind == 0 ? 512 : 64;
    const uint32_t last = static_cast<uint32_t>(blocks_[1]);
    Bytes memo = Contents(memoPath);
    memo.resize(size_t{last} * blockSize + (kind == 0 ? 8 : 14));  // "second" and its end or header
    ASSERT_NE(memo.size() % blockSize, 0u);
    if (kind == 2) memo[0] = memo[1] = memo[2] = 0, memo[3] = static_cast<uint8_t>(last);
    else memo[0] = static_cast<uint8_t>(last), memo[1] = memo[2] = memo[3] = 0;
    Put(kind == 2 ? "t.FPT" : "t.DBT", memo);
    Reopen();
    ASSERT_EQ(Store(1, "new text"), kMemoDone);
    EXPECT_EQ(BlockOf(1), last + 1);
    EXPECT_EQ(Memo(2), "second");
    EXPECT_EQ(Memo(1), "new text");
  }
}

TEST_F(MemoWrite, BlockInsideTheHeaderIsNeverRewrittenInPlace) {
  // W2: with 64-byte blocks, blocks 1 to 7 lie inside the 512-byte header. A
  // record naming block 2, where the header holds what reads as a block
  // header, gets fresh blocks, and of the header only the counter changes.
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Build(kind);
    ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
    SetMemoBlockNumber(table, 2);
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    Bytes header = Contents(memoPath);
    header.resize(512);
    // A block header at block 2 (offset 128) that a short text would fit.
    const Bytes block = kind == 1 ? Bytes{0xFF, 0xFF, 0x08, 0x00, 48, 0, 0, 0} : Bytes{0, 0, 0, 1, 0, 0, 0, 40};
    std::copy(block.begin(), block.end(), header.begin() + 128);
    Bytes memo = Contents(memoPath);
    std::copy(header.begin(), header.end(), memo.begin());
    memoPath = Put(kind == 2 ? "t.FPT" : "t.DBT", memo);
    Reopen();
    const uint32_t next = NextFree();
    ASSERT_EQ(Store(1, "new text"), kMemoDone);
    EXPECT_EQ(BlockOf(1), next);
    EXPECT_EQ(Memo(1), "new text");
    Bytes after = Contents(memoPath);
    EXPECT_TRUE(std::equal(header.begin() + 4, header.end(), after.begin() + 4));
  }
}

TEST_F(MemoWrite, MemosBeyondFourGibibytes) {
  // A counter at block 65540 of 65535 bytes puts the appended memo past 2^32,
  // in a sparse memo file (read back by its size: Contents would take it all).
  Build(2, 65535);
  CloseTable(table);
  Bytes memo = Contents(memoPath);
  const uint32_t next = 65540;
  memo[0] = next >> 24, memo[1] = next >> 16 & 0xFF, memo[2] = next >> 8 & 0xFF, memo[3] = next & 0xFF;
  Put("t.FPT", memo);
  Reopen();
  const std::string text(70000, 'g');  // two blocks, more than the old memo's one
  ASSERT_EQ(Store(1, text), kMemoDone);
  EXPECT_EQ(BlockOf(1), next);
  EXPECT_EQ(Memo(1), text);
  EXPECT_EQ(Memo(2), "second");
  EXPECT_EQ(std::filesystem::file_size(memoPath), uint64_t{next + 2} * 65535);
  ASSERT_GT(uint64_t{next} * 65535, uint64_t{1} << 32);
}

TEST_F(MemoWrite, TextsTheLayoutCannotHoldAreRefused) {
  // W1: a dBase III text holding 0x1A would read back cut; nothing is written.
  Build(0);
  Bytes before = Contents(memoPath);
  EXPECT_EQ(Store(1, std::string("before\x1A" "after")), kMemoBad);
  EXPECT_EQ(Contents(memoPath), before);
  EXPECT_EQ(Memo(1), "first");
  // W1: a memo file that opened only for reading is never written.
  Build(2);
  before = Contents(memoPath);
  table.memoReadOnly = 1;
  EXPECT_EQ(Store(1, "changed"), kMemoBad);
  EXPECT_EQ(Contents(memoPath), before);
}

// W1: a damaged descriptor gives the memo field one byte, or none: a new
// memo whose block number the field cannot hold is refused with both files
// as they were (it was stored, and the field then named another block, a
// cut number, or no memo at all). One that fits is stored.
TEST_F(MemoWrite, AFieldTooShortForTheNewBlockNumberIsRefused) {
  const struct {
    uint16_t length;
    uint32_t nextFree;
    int code;
  } cases[] = {{1, 300, kMemoBad}, {0, 8, kMemoBad}, {1, 200, kMemoDone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " byte(s), next free block " + std::to_string(c.nextFree));
    CloseTable(table);
    MemoBytes memo(2, 64);
    memo.Add("first");
    memo.SetNextFree(c.nextFree);
    memoPath = Put("t.FPT", memo.bytes());
    TableSpec spec;
    spec.version = 0x30;
    spec.fields = {{"NOTE", 'M', c.length}, {"TAIL", 'C', 4}};
    spec.records = {RecordBytes().Fill(c.length, 0).CText("ab", 4)};
    tablePath = Put("t.dbf", TableBytes(spec));
    Reopen();
    const Bytes table0 = Contents(tablePath), memo0 = Contents(memoPath);
    EXPECT_EQ(Store(1, "new text"), c.code);
    if (c.code == kMemoDone) {
      EXPECT_EQ(BlockOf(1), c.nextFree);
      EXPECT_EQ(Memo(1), "new text");
    } else {
      EXPECT_EQ(Contents(memoPath), memo0);
      EXPECT_EQ(Contents(tablePath), table0);
    }
  }
}

TEST_F(MemoWrite, ImportMemoReadsTheEditedFile) {
  Build(2);
  std::string edited(300, 'e');
  std::string in = Put("edited.txt", Bytes(edited.begin(), edited.end()));
  ASSERT_EQ(ReadRecord(table, 2), kRecordOk);
  EXPECT_EQ(ImportMemo(table, in.c_str()), kMemoDone);
  EXPECT_EQ(Memo(2), edited);
  EXPECT_EQ(ImportMemo(table, Path("missing.txt").c_str()), kMemoCannotCreate);
  EXPECT_EQ(Memo(2), edited);
}

// From the k-th write of a store on, every write comes up short, for k = 1,
// 2, … until the store succeeds, checking after every failure what the
// invariants promise.
void FailEachWrite(const std::function<void()>& build, const std::function<int()>& store,
                   const std::function<void(uint32_t k)>& afterFailure) {
  for (uint32_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    build();
    PlatArmFault(kFaultWrite, k, kFaultShortAfter);
    int code = store();
    bool hit = PlatFaultCalls(kFaultWrite) >= k;
    PlatDisarmFaults();
    if (!hit) {
      EXPECT_EQ(code, kMemoDone);
      break;
    }
    EXPECT_NE(code, kMemoDone);
    afterFailure(k);
    ASSERT_LT(k, 100u);
  }
}

TEST_F(MemoWrite, FailedStoreLeavesTheOldMemo) {
  // W2, W4, W5, W6: every failed write of a store, of a longer or a shorter
  // text, leaves record, field and old memo as they were, and the counter
  // never moves back.
  for (int kind : {0, 1, 2}) for (const std::string& text : {std::string(700, 'n'), std::string("1st")}) {
    SCOPED_TRACE(std::to_string(kind) + ", " + std::to_string(text.size()) + " characters");
    uint32_t next = 0;
    FailEachWrite(
        [&] {
          Build(kind);
          next = NextFree();
          // The run's first write has dated the table already (D5 of the
          // table): the store's own writes are the ones counted.
          table.dateStamped = 1;
        },
        [&] { return Store(1, text); },
        [&](uint32_t) {
          EXPECT_EQ(MemoBlockNumber(table), blocks_[0]);  // W6: the buffer agrees with the file
          EXPECT_EQ(BlockOf(1), blocks_[0]);
          EXPECT_EQ(Memo(1), "first");
          EXPECT_EQ(Memo(2), "second");
          EXPECT_GE(NextFree(), next);
        });
  }
}

// W7: a store that fails, on a full disk at each of its writes or with a
// passing failure of any one write, leaves the memo file byte for byte as
// it was, and the table too.
TEST_F(MemoWrite, AFailedStoreLeavesTheMemoFileByteForByte) {
  for (int kind : {0, 1, 2}) for (const std::string& text : {std::string(700, 'n'), std::string("1st")}) {
    SCOPED_TRACE(std::to_string(kind) + ", " + std::to_string(text.size()) + " characters");
    MemoBytes memo(kind, 64);
    TableSpec spec;
    spec.version = kVersions[kind];
    spec.fields = {{"NOTE", 'M', 4}};
    spec.records = {RecordBytes().I32(static_cast<int32_t>(memo.Add("first"))),
                    RecordBytes().I32(static_cast<int32_t>(memo.Add("second")))};
    const Bytes tableBytes = TableBytes(spec), memoBytes = memo.bytes();
    const char* memoName = kind == 2 ? "t.FPT" : "t.DBT";
    // The store on a volume holding both files; answers its code.
    auto store = [&](MemoryVolume& volume, const std::function<void()>& fault) {
      volume.Put("t.dbf", tableBytes);
      volume.Put(memoName, memoBytes);
      DbfTable t;
      EXPECT_EQ(OpenTable(t, "t.dbf", 0), kOpenReadWrite);
      OpenMemo(t, "t.dbf", nullptr);
      SelectField(t, 0);
      EXPECT_EQ(ReadRecord(t, 1), kRecordOk);
      fault();
      const int code = StoreMemo(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
      PlatDisarmFaults();
      CloseTable(t);
      return code;
    };
    size_t grown = 0;
    {
      MemoryVolume volume;
      ASSERT_EQ(store(volume, [] {}), kMemoDone);
      grown = volume.Contents(memoName).size();
    }
    ASSERT_GT(grown, memoBytes.size());
    int failures = 0;
    for (size_t room = memoBytes.size(); room < grown; ++room) {  // a full disk
      MemoryVolume volume;
      volume.SetCapacity(room);
      EXPECT_EQ(store(volume, [] {}), kMemoBad) << room << " bytes of room";
      EXPECT_EQ(volume.Contents(memoName), memoBytes) << room << " bytes of room";
      EXPECT_EQ(volume.Contents("t.dbf"), tableBytes);
    }
    for (uint32_t k = 1;; ++k) {  // the k-th write fails once
      MemoryVolume volume;
      const int code = store(volume, [&] { PlatArmFault(kFaultWrite, k, kFaultFailOnce); });
      if (code == kMemoDone) break;
      ++failures;
      EXPECT_EQ(volume.Contents(memoName), memoBytes) << "write " << k;
      EXPECT_EQ(volume.Contents("t.dbf"), tableBytes) << "write " << k;
      ASSERT_LT(k, 100u);
    }
    EXPECT_GE(failures, 3) << "the text, the counter and the record";
  }
}

// W6, W7: a record write refused before anything was written (another
// program's lock, records it removed, a value it changed, an observer such
// as a kept index that cannot take it) takes the whole store back and is
// answered by its own code, which names the record code again.
TEST_F(MemoWrite, ARefusedRecordWriteTakesTheStoreBack) {
  const struct {
    int record, memo;
  } refusals[] = {{kRecordLocked, kMemoRecordLocked},
                  {kRecordGone, kMemoRecordGone},
                  {kRecordConflict, kMemoRecordConflict},
                  {kRecordRefused, kMemoRecordRefused}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.record);
    Build(1);
    const Bytes memoBefore = Contents(memoPath), tableBefore = Contents(tablePath);
    RecordObserver refusing;
    refusing.context = const_cast<int*>(&r.record);
    refusing.before = [](void* code, const DbfTable&, uint32_t, const uint8_t*, const uint8_t*) {
      return *static_cast<const int*>(code);
    };
    ASSERT_TRUE(AddRecordObserver(table, refusing));
    const int stored = Store(1, std::string(300, 's'));
    EXPECT_EQ(stored, r.memo);
    EXPECT_EQ(RecordCodeOfMemo(stored), r.record);
    EXPECT_EQ(MemoBlockNumber(table), blocks_[0]);
    RemoveRecordObserver(table, refusing.context);
    EXPECT_EQ(Contents(memoPath), memoBefore);
    EXPECT_EQ(Contents(tablePath), tableBefore);
  }
}

TEST_F(MemoWrite, RecordWriteFailureRestoresTheBuffer) {
  // W6 on a read-only table: the memo blocks can be appended but the record
  // cannot be written; the buffer keeps the old block number.
  Build(2);
  CloseTable(table);
  ASSERT_EQ(OpenTable(table, tablePath.c_str(), 1), kOpenReadOnly);
  OpenMemo(table, tablePath.c_str(), nullptr);
  SelectField(table, 0);
  EXPECT_EQ(Store(1, std::string(500, 'r')), kMemoBad);
  EXPECT_EQ(MemoBlockNumber(table), blocks_[0]);
  EXPECT_EQ(Memo(1), "first");
}

}  // namespace
