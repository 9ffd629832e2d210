// A table's index set: the structural file is kept current on every
// change, a file beside the table only once the user keeps it; a kept tag
// that cannot be kept current stops the change before any file is
// written; a rebuild renews every kept file, and a deferred one replaces
// its file only when the caller commits it.
#include <gtest/gtest.h>

#include <string>

#include "engine/field_values.h"
#include "engine/file_rewrite.h"
#include "engine/index_build.h"
#include "engine/index_set.h"
#include "engine_test.h"
#include "index_tables.h"

namespace {

class IndexSetTest : public EngineTest {
 protected:
  std::string tablePath;
  void SetUp() override {
    EngineTest::SetUp();
    TableSpec spec = PeopleTable(4, 80);
    spec.tableFlags = 0x01;
    tablePath = Put("people.dbf", TableBytes(spec));
    ASSERT_FALSE(OpenFailed(OpenTable(table, tablePath.c_str(), 0)));
    const IndexTagSpec name = {"NAME", "NAME", nullptr, 0, 0, 0};
    const IndexTagSpec qty = {"QTY", "QTY", nullptr, 0, 0, 0};
    ASSERT_EQ(BuildIndexFile(Path("people.cdx").c_str(), kIndexCdx, table, "PEOPLE", &name, 1, 1), kIndexOk);
    ASSERT_EQ(BuildIndexFile(Path("qty.ndx").c_str(), kIndexNdx, table, "PEOPLE", &qty, 1, 0), kIndexOk);
  }
  // Record 5's name changed through the set.
  int Rename(TableIndexes& set, const char* name) {
    EXPECT_EQ(ReadRecord(table, 5), kRecordOk);
    const Bytes before(table.recordBuffer, table.recordBuffer + table.header.recordLength);
    SelectField(table, 0);
    SetFieldText(table, name);
    int code = SetAddKeys(set, table, 5, before.data(), table.recordBuffer);
    if (code != kIndexOk) return code;
    EXPECT_EQ(WriteRecord(table), kRecordOk);
    return SetDropKeys(set, table, 5, before.data(), table.recordBuffer);
  }
  static bool Holds(IndexFile& ix, const std::string& key, uint32_t recno) {
    for (const KeyEntry& e : WalkTag(ix, 0))
      if (e.key == key && e.recno == recno) return true;
    return false;
  }
};

TEST_F(IndexSetTest, TheStructuralFileIsKeptAndABesideFileWhenChosen) {
  TableIndexes set;
  OpenTableIndexes(table, tablePath.c_str(), 0, &set);
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.kept[0], 1);
  EXPECT_EQ(set.kept[1], 0);
  const Bytes besideBefore = Contents(Path("qty.ndx"));
  ASSERT_EQ(Rename(set, "Aardvark"), kIndexOk);
  EXPECT_TRUE(Holds(set.files[0], "Aardvark", 5));
  EXPECT_EQ(Contents(Path("qty.ndx")), besideBefore);  // not kept: untouched
  set.kept[1] = 1;
  // An edit of QTY now goes into the kept .NDX as well.
  ASSERT_EQ(ReadRecord(table, 6), kRecordOk);
  const Bytes before(table.recordBuffer, table.recordBuffer + table.header.recordLength);
  SelectField(table, 1);
  SetFieldText(table, "-432.15");
  ASSERT_EQ(SetAddKeys(set, table, 6, before.data(), table.recordBuffer), kIndexOk);
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  ASSERT_EQ(SetDropKeys(set, table, 6, before.data(), table.recordBuffer), kIndexOk);
  EXPECT_TRUE(Holds(set.files[1], "-432.15", 6));
  CloseTableIndexes(&set);
}

TEST_F(IndexSetTest, AKeptTagThatCannotBeKeptCurrentStopsTheChange) {
  // A beside index whose key calls a function that is not built.
  const Bytes before = Contents(Path("qty.ndx"));
  Bytes odd = before;
  const char key[] = "MYKEY(NAME)";
  std::copy(key, key + sizeof key, odd.begin() + 24);
  Put("odd.ndx", odd);
  TableIndexes set;
  OpenTableIndexes(table, tablePath.c_str(), 0, &set);
  ASSERT_EQ(set.count, 3);
  for (uint16_t i = 0; i < set.count; ++i) set.kept[i] = 1;
  uint16_t file = 0, tag = 0;
  ASSERT_TRUE(FindStaleTag(set, &file, &tag));
  EXPECT_STREQ(set.files[file].tags[tag].keyText, "MYKEY(NAME)");
  const Bytes structural = Contents(Path("people.cdx"));
  EXPECT_EQ(Rename(set, "Zorro"), kIndexNotCurrent);
  EXPECT_EQ(Contents(Path("people.cdx")), structural);
  EXPECT_EQ(Contents(Path("qty.ndx")), before);
  // Not kept, it no longer stops anything.
  set.kept[file] = 0;
  EXPECT_FALSE(FindStaleTag(set, &file, &tag));
  EXPECT_EQ(Rename(set, "Zorro"), kIndexOk);
  CloseTableIndexes(&set);
}

TEST_F(IndexSetTest, ARebuildRenewsEveryKeptFileAndADeferredOneWaits) {
  // The table changed behind the indexes' back: every name blanked.
  for (uint32_t n = 1; n <= table.header.recordCount; ++n) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    SelectField(table, 0);
    SetFieldText(table, ("n" + std::to_string(1000 - n)).c_str());
    ASSERT_EQ(WriteRecord(table), kRecordOk);
  }
  TableIndexes set;
  OpenTableIndexes(table, tablePath.c_str(), 0, &set);
  set.kept[1] = 1;
  ASSERT_EQ(RebuildKeptIndexes(set, table, "PEOPLE"), kIndexOk);
  const auto walked = WalkTag(set.files[0], 0);
  ASSERT_EQ(walked.size(), 80u);
  EXPECT_EQ(walked.front().key, "n920");
  EXPECT_EQ(walked.front().recno, 80u);
  CloseTableIndexes(&set);
  // Deferred: the old file stands until the commit.
  const Bytes old = Contents(Path("people.cdx"));
  const IndexTagSpec qty = {"QTY", "QTY", nullptr, 0, 0, 0};
  FileRewrite pending{};
  ASSERT_EQ(BuildIndexFile(Path("people.cdx").c_str(), kIndexCdx, table, "PEOPLE", &qty, 1, 1, &pending), kIndexOk);
  EXPECT_EQ(Contents(Path("people.cdx")), old);
  ASSERT_EQ(RewriteCommit(pending), kRewriteDone);
  EXPECT_NE(Contents(Path("people.cdx")), old);
}

}  // namespace
