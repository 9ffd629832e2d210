// The index keeper: a table's kept index files follow every record the
// engine writes, appends, flags or takes back, in every format, and walk
// what a fresh build from the records gives; a kept file that cannot follow refuses the
// write before anything is written (K1), or, accepted, is left as it was and
// byte 28 cleared on request; keys put in part way come out again (K3); a
// write that never completed leaves the entries its record's bytes give
// (K4).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/index_build.h"
#include "engine/index_keeper.h"
#include "engine/index_open.h"
#include "engine_test.h"
#include "index_tables.h"

namespace {

uint32_t Next(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

const IndexTagSpec kTags[] = {{"NAME", "NAME", nullptr, 0, 0, 0},
                              {"LIVE", "NAME", ".NOT. DELETED()", 0, 0, 0},
                              {"DAY", "DAY", nullptr, 0, 0, 0}};

class IndexKeeperTest : public EngineTest {
 protected:
  std::string tablePath;
  TableIndexes set;
  IndexKeeper keeper;

  void TearDown() override {
    DetachIndexKeeper(keeper);
    CloseTableIndexes(&set);
    EngineTest::TearDown();
  }
  // The people table (byte 28 set when structural) and one index file
  // written from it: name, format and tags.
  void Make(const char* file, uint8_t format, const IndexTagSpec* tags, uint16_t count, bool structural) {
    TableSpec spec = PeopleTable(7, 200);
    spec.tableFlags = structural ? 0x01 : 0x00;
    tablePath = Put("t.dbf", TableBytes(spec));
    ASSERT_FALSE(OpenFailed(OpenTable(table, tablePath.c_str(), 0)));
    ASSERT_EQ(BuildIndexFile(Path(file).c_str(), format, table, "T", tags, count, structural), kIndexOk);
  }
  // The set opened beside the table, every file kept, the keeper watching.
  void Keep() {
    OpenTableIndexes(table, tablePath.c_str(), 0, &set);
    ASSERT_GT(set.count, 0);
    for (uint16_t i = 0; i < set.count; ++i) set.kept[i] = 1;
    ASSERT_TRUE(AttachIndexKeeper(keeper, table, &set));
  }
  void Rename(uint32_t n, const char* name) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    SelectField(table, 0);
    ASSERT_EQ(SetFieldText(table, name), kStoreDone);
  }
  // Every tag of file i walks what the same tags built from the records now
  // give.
  void ExpectCurrent(uint16_t i) {
    IndexFile& ix = set.files[i];
    const std::string fresh = Path(std::string("fresh") + std::strrchr(ix.path, '.'));
    std::vector<IndexTagSpec> specs;
    for (uint16_t t = 0; t < ix.tagCount; ++t) {
      const IndexTag& tag = ix.tags[t];
      specs.push_back({tag.name, tag.keyText, tag.forText, tag.unique, tag.descending, tag.keyLength});
    }
    ASSERT_EQ(BuildIndexFile(fresh.c_str(), ix.format, table, "T", specs.data(), ix.tagCount, 0), kIndexOk);
    IndexFile built;
    ASSERT_EQ(OpenIndexFile(built, fresh.c_str(), table, "T", 1), kIndexOk);
    for (uint16_t t = 0; t < ix.tagCount; ++t) {
      SCOPED_TRACE(ix.tags[t].name);
      int walked = -1, expected = -1;
      EXPECT_TRUE(WalkTag(ix, t, false, &walked) == WalkTag(built, t, false, &expected));
      EXPECT_EQ(walked, kIndexOk);
      EXPECT_EQ(expected, kIndexOk);
    }
    CloseIndexFile(built);
    std::filesystem::remove(fresh);
  }
};

class KeptFormat : public IndexKeeperTest, public ::testing::WithParamInterface<IndexFormatCase> {};

TEST_P(KeptFormat, FollowsEditsAppendsAndDeletionFlags) {
  const IndexFormatCase& f = GetParam();
  const bool multi = f.format == kIndexCdx || f.format == kIndexMdx;
  // One tag a single file: the one with a FOR clause where its header has
  // room for one (deletion flags then move entries in and out).
  const bool hasFor = f.format != kIndexNdx && f.format != kIndexNtx;
  const std::string file = std::string("t") + std::strrchr(f.file, '.');
  ASSERT_NO_FATAL_FAILURE(Make(file.c_str(), f.format, multi ? kTags : &kTags[hasFor ? 1 : 0], multi ? 3 : 1, multi));
  ASSERT_NO_FATAL_FAILURE(Keep());
  ASSERT_EQ(set.count, 1);
  uint32_t state = 3;
  const char* names[] = {"Aaron", "zzz", "Mira", "bo", "Ines"};
  for (int change = 0; change < 120; ++change) {
    const uint32_t n = 1 + Next(&state) % table.header.recordCount;
    switch (change % 4) {
      case 0:
      case 1:
        ASSERT_NO_FATAL_FAILURE(Rename(n, names[Next(&state) % 5]));
        ASSERT_EQ(WriteRecord(table), kRecordOk);
        break;
      case 2:
        ASSERT_EQ(ReadRecord(table, n), kRecordOk);
        table.recordBuffer[0] = table.recordBuffer[0] == '*' ? ' ' : '*';
        ASSERT_EQ(WriteRecord(table), kRecordOk);
        break;
      default:
        ASSERT_NO_FATAL_FAILURE(Rename(n, names[Next(&state) % 5]));
        ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
        break;
    }
  }
  EXPECT_EQ(table.header.recordCount, 230u);
  // Appends taken back (a stopped import) take their entries with them.
  for (uint32_t n = 1; n <= 3; ++n) {
    ASSERT_NO_FATAL_FAILURE(Rename(n, names[n]));
    ASSERT_EQ(AppendRecord(table), kRecordOk);
  }
  ASSERT_EQ(TruncateRecords(table, 230), kRecordOk);
  EXPECT_EQ(keeper.damaged[0], 0);
  ASSERT_NO_FATAL_FAILURE(ExpectCurrent(0));
}

INSTANTIATE_TEST_SUITE_P(Formats, KeptFormat, ::testing::ValuesIn(kIndexFormats),
                         [](const auto& info) { return std::string(info.param.file).replace(1, 1, "_"); });

// A unique tag cannot be kept current one record at a time.
const IndexTagSpec kUniqueToo[] = {{"NAME", "NAME", nullptr, 0, 0, 0}, {"ONCE", "DAY", nullptr, 1, 0, 0}};

TEST_F(IndexKeeperTest, AKeptFileThatCannotFollowRefusesBeforeAnythingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(Make("t.cdx", kIndexCdx, kUniqueToo, 2, true));
  ASSERT_NO_FATAL_FAILURE(Keep());
  const Bytes tableBefore = Contents(tablePath), indexBefore = Contents(Path("t.cdx"));
  uint16_t file = 9, tag = 9;
  int code = kIndexOk;
  ASSERT_TRUE(KeeperRefuses(keeper, &file, &tag, &code));
  EXPECT_EQ(file, 0);
  EXPECT_EQ(tag, 1) << "ONCE";
  EXPECT_EQ(code, kIndexNotCurrent);
  ASSERT_NO_FATAL_FAILURE(Rename(3, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordRefused);
  EXPECT_EQ(keeper.refusedCode, kIndexNotCurrent);
  EXPECT_EQ(keeper.refusedTag, 1);
  EXPECT_EQ(AppendRecord(table), kRecordRefused);
  EXPECT_EQ(Contents(tablePath), tableBefore);
  EXPECT_EQ(Contents(Path("t.cdx")), indexBefore);

  // Accepted: the change is made, the file left as it was and named so,
  // and byte 28 no longer names it.
  keeper.acceptStale = keeper.clearFlag = 1;
  EXPECT_FALSE(KeeperRefuses(keeper, &file, &tag, &code));
  ASSERT_NO_FATAL_FAILURE(Rename(3, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(keeper.leftStale[0], 1);
  EXPECT_EQ(keeper.flagCleared, 1);
  FlushHeader(table);
  EXPECT_EQ(Contents(tablePath)[28], 0x00);
  EXPECT_EQ(Contents(Path("t.cdx")), indexBefore);

  // A rebuild writes the unique tag too: the file holds the records' keys.
  uint16_t rebuilt = 0, failed = 9;
  EXPECT_EQ(RebuildKeptFiles(keeper, &rebuilt, &failed), kIndexOk);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(keeper.leftStale[0], 0);
  ASSERT_NO_FATAL_FAILURE(ExpectCurrent(0));
}

TEST_F(IndexKeeperTest, AFileOpenOnlyForReadingRefuses) {
  ASSERT_NO_FATAL_FAILURE(Make("name.ntx", kIndexNtx, kTags, 1, false));
  OpenTableIndexes(table, tablePath.c_str(), 1, &set);
  ASSERT_EQ(set.count, 1);
  set.kept[0] = 1;
  ASSERT_TRUE(AttachIndexKeeper(keeper, table, &set));
  const Bytes tableBefore = Contents(tablePath);
  ASSERT_NO_FATAL_FAILURE(Rename(3, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordRefused);
  EXPECT_EQ(keeper.refusedCode, kIndexReadOnly);
  EXPECT_EQ(Contents(tablePath), tableBefore);
  // A file not kept refuses nothing.
  set.kept[0] = 0;
  ASSERT_NO_FATAL_FAILURE(Rename(3, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(keeper.leftStale[0], 1) << "the change passed it by";
}

TEST_F(IndexKeeperTest, KeysPutInPartWayComeOutAgain) {
  ASSERT_NO_FATAL_FAILURE(Make("a.ndx", kIndexNdx, kTags, 1, false));
  ASSERT_EQ(BuildIndexFile(Path("b.ntx").c_str(), kIndexNtx, table, "T", kTags, 1, 0), kIndexOk);
  ASSERT_NO_FATAL_FAILURE(Keep());
  ASSERT_EQ(set.count, 2);
  // The second file's writes fail: its handle reads only.
  const uint16_t second = 1;
  PlatFileClose(set.files[second].file);
  set.files[second].file = PlatFileOpen(set.files[second].path, kFileRead | kShareRead | kShareWrite);
  const Bytes tableBefore = Contents(tablePath);
  ASSERT_NO_FATAL_FAILURE(Rename(4, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordRefused);
  EXPECT_EQ(keeper.refusedFile, second);
  EXPECT_NE(keeper.refusedCode, kIndexOk);
  EXPECT_EQ(Contents(tablePath), tableBefore);
  ASSERT_NO_FATAL_FAILURE(ExpectCurrent(0)) << "the first file's new key is gone again";
}

// An observer after the keeper that refuses: the keeper was told before,
// never after.
RecordObserver Refusing() {
  RecordObserver o;
  o.before = [](void*, const DbfTable&, uint32_t, const uint8_t*, const uint8_t*) -> int { return kRecordLocked; };
  return o;
}

TEST_F(IndexKeeperTest, AWriteThatNeverCompletedLeavesTheEntriesOfTheFile) {
  ASSERT_NO_FATAL_FAILURE(Make("t.cdx", kIndexCdx, kTags, 3, true));
  ASSERT_NO_FATAL_FAILURE(Keep());
  ASSERT_TRUE(AddRecordObserver(table, Refusing()));
  ASSERT_NO_FATAL_FAILURE(Rename(6, "Aaron"));
  EXPECT_EQ(WriteRecord(table), kRecordLocked);
  ASSERT_NO_FATAL_FAILURE(Rename(6, "Zed"));
  EXPECT_EQ(AppendRecord(table), kRecordLocked);
  RemoveRecordObserver(table, nullptr);
  // The next write puts the two right before its own keys go in.
  ASSERT_NO_FATAL_FAILURE(Rename(9, "Mira"));
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  ASSERT_NO_FATAL_FAILURE(ExpectCurrent(0));
  // And the detach one that the table refused last.
  ASSERT_TRUE(AddRecordObserver(table, Refusing()));
  ASSERT_NO_FATAL_FAILURE(Rename(9, "Ines"));
  EXPECT_EQ(WriteRecord(table), kRecordLocked);
  RemoveRecordObserver(table, nullptr);
  DetachIndexKeeper(keeper);
  ASSERT_NO_FATAL_FAILURE(ExpectCurrent(0));
}

}  // namespace
