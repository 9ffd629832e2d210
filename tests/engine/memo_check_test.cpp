// The memo check over a table of references of every kind of fault: one
// memo shared by two records, a block inside the header, one past the end of
// the file, one that holds no readable memo, and a memo no record uses; for
// each memo kind. Nothing is written.
#include <string>
#include <vector>

#include "engine/memo_check.h"
#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

using MemoCheckTest = EngineTest;

constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};

// A memo that no reader can take as one: zeros for dBase IV (no FF FF 08 00)
// and dBase III (no end byte before the end of the file), a FoxPro length
// past the end.
Bytes Damaged(int kind) {
  Bytes bytes(16, 0);
  if (kind == 2) bytes = {0, 0, 0, 1, 0, 1, 0x86, 0xA0};  // type 1, 100000 bytes
  return bytes;
}

TEST_F(MemoCheckTest, EachFaultIsFoundAndTheUnusedSpaceCounted) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    MemoBytes memo(kind, 64);
    const uint32_t first = memo.Add("first");
    memo.Add(std::string(200, 'L'));  // several blocks of 64, right after the one of "first"
    const uint32_t orphan = memo.Add("an old text no record holds");
    const uint32_t damaged = memo.AddRaw(Damaged(kind));
    const uint32_t blockSize = kind == 0 ? 512 : 64;
    const uint64_t blocks = memo.bytes().size() / blockSize, headerBlocks = 512 / blockSize;
    const uint32_t inHeader = kind == 0 ? 0 : 1;  // a dBase III header is block 0 alone
    const std::vector<int64_t> references = {first, first + 1, 0, first, inHeader, 100000, damaged};
    TableSpec spec;
    spec.version = kVersions[kind];
    spec.fields = {{"NAME", 'C', 4}, {"NOTE", 'M', 4}};
    for (int64_t block : references) spec.records.push_back(RecordBytes().CText("r", 4).I32(static_cast<int32_t>(block)));
    MemoryVolume volume;
    volume.Put("t.dbf", TableBytes(spec));
    volume.Put(kind == 2 ? "t.FPT" : "t.DBT", memo.bytes());
    const MemoryVolume::Files before = volume.Now();
    DbfTable t;
    ASSERT_EQ(OpenTable(t, "t.dbf", 1), kOpenReadOnly);
    OpenMemo(t, "t.dbf", nullptr);
    ASSERT_NE(t.memoFile, kNoFile);
    MemoCheck check;
    EXPECT_EQ(CheckMemos(t, nullptr, &check), kMemoCheckDone);
    const uint64_t inHeaderFaults = kind == 0 ? 0 : 1;
    EXPECT_EQ(check.references, kind == 0 ? 5u : 6u);
    EXPECT_EQ(check.faults[kMemoShared], 1u);
    EXPECT_EQ(check.faults[kMemoInHeader], inHeaderFaults);
    EXPECT_EQ(check.faults[kMemoOutside], 1u);
    EXPECT_EQ(check.faults[kMemoDamaged], 1u);
    EXPECT_EQ(check.usedBlocks, orphan - headerBlocks) << "the first two memos";
    EXPECT_EQ(check.freeBlocks, blocks - orphan) << "the orphan and the damaged one";
    EXPECT_EQ(check.freeBytes, (blocks - orphan) * blockSize);
    std::vector<std::pair<uint32_t, int>> found;
    for (int i = 0; i < check.findingCount; ++i) {
      found.push_back({check.findings[i].record, check.findings[i].fault});
      EXPECT_STREQ(check.findings[i].field->name, "NOTE");
    }
    std::vector<std::pair<uint32_t, int>> expected = {{4, kMemoShared}, {5, kMemoInHeader}, {6, kMemoOutside}, {7, kMemoDamaged}};
    if (kind == 0) expected.erase(expected.begin() + 1);
    EXPECT_EQ(found, expected);
    CloseTable(t);
    EXPECT_EQ(volume.Now(), before) << "nothing is written";
  }
}

TEST_F(MemoCheckTest, WithoutAMemoFileOrWhenAskedToStopItEnds) {
  MemoBytes memo(2, 64);
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NOTE", 'M', 4}};
  for (int i = 0; i < 5000; ++i) spec.records.push_back(RecordBytes().I32(static_cast<int32_t>(i % 2 ? memo.Add("x") : 0)));
  MemoryVolume volume;
  volume.Put("t.dbf", TableBytes(spec));
  DbfTable t;
  ASSERT_EQ(OpenTable(t, "t.dbf", 1), kOpenReadOnly);
  MemoCheck check;
  EXPECT_EQ(CheckMemos(t, nullptr, &check), kMemoCheckNoFile);
  CloseTable(t);
  volume.Put("t.FPT", memo.bytes());
  ASSERT_EQ(OpenTable(t, "t.dbf", 1), kOpenReadOnly);
  OpenMemo(t, "t.dbf", nullptr);
  JobProgress stop;
  stop.step = [](void*, uint64_t) { return true; };
  EXPECT_EQ(CheckMemos(t, &stop, &check), kMemoCheckCancelled);
  EXPECT_EQ(check.references, 2048u) << "the first step's records";
  EXPECT_EQ(CheckMemos(t, nullptr, &check), kMemoCheckDone);
  EXPECT_EQ(check.references, 2500u);
  EXPECT_EQ(check.freeBlocks, 0u);
  CloseTable(t);
}

}  // namespace
