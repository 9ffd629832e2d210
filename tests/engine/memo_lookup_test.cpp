// Which memo file a table opens: the name the "MemExt" list gives first, the
// kind's default extension when no file of that name exists, and either one
// found when the file's name differs only in ASCII case, preferring the
// extension spelled as the table's is. On the in-memory volume, whose names
// are case-sensitive on every platform; each memo file has its own block
// size, so the block size read tells which file was opened.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

struct LookupCase {
  const char* why;
  uint8_t version;
  const char* table;
  const char* list;
  std::vector<std::pair<const char*, uint16_t>> memos;  // name, block size (0: too short)
  const char* opened;                                   // null: no memo file
};

using MemoLookup = EngineTest;

TEST_F(MemoLookup, ListFirstThenTheDefaultExtensionInAnyCase) {
  const LookupCase cases[] = {
      {"the list's name first", 0x30, "d/T.DBF", "D:E", {{"d/T.EBF", 64}, {"d/T.FPT", 128}}, "d/T.EBF"},
      {"the default when the list's name is missing", 0x30, "d/T.DBF", "D:E", {{"d/T.FPT", 128}}, "d/T.FPT"},
      {"lower case beside a lower-case table", 0x30, "d/t.dbf", "D:E", {{"d/t.fpt", 64}}, "d/t.fpt"},
      {"lower case beside an upper-case table", 0x30, "d/T.DBF", "D:E", {{"d/t.fpt", 64}}, "d/t.fpt"},
      {"the list's name in lower case", 0x30, "d/t.dbf", "D:E", {{"d/t.ebf", 64}, {"d/t.fpt", 128}}, "d/t.ebf"},
      {"the exact name before other spellings", 0x30, "d/t.dbf", "D:E", {{"d/t.fpt", 64}, {"d/t.FPT", 128}}, "d/t.FPT"},
      {"several: spelled as the table, lower", 0x30, "d/t.dbf", "D:E", {{"d/T.FPT", 64}, {"d/T.fpt", 128}}, "d/T.fpt"},
      {"several: spelled as the table, upper", 0x30, "d/t.DBF", "D:E", {{"d/T.fpt", 64}, {"d/T.FPT", 128}}, "d/T.FPT"},
      {"dBase IV takes .DBT", 0x8B, "d/t.dbf", "D:E", {{"d/t.fpt", 64}, {"d/t.dbt", 256}}, "d/t.dbt"},
      {"no list: the default", 0x30, "d/t.dbf", nullptr, {{"d/t.fpt", 64}}, "d/t.fpt"},
      {"an entry naming another extension", 0x30, "d/t.dbf", "DBF:XY,Q:", {{"d/t.xy", 64}, {"d/t.fpt", 128}}, "d/t.xy"},
      {"an entry for names without extension", 0x30, "d/t", ":MEM", {{"d/t.mem", 64}}, "d/t.mem"},
      {"the list's file is no memo file: no other is taken", 0x30, "d/t.dbf", "D:E",
       {{"d/t.ebf", 0}, {"d/t.fpt", 64}}, nullptr},
      {"another kind's extension", 0x30, "d/t.dbf", "D:E", {{"d/t.dbt", 64}}, nullptr},
      {"another table's memo", 0x30, "d/t.dbf", "D:E", {{"d/t1.fpt", 64}, {"e/t.fpt", 64}}, nullptr},
      {"a version without memo: a memo field takes the file beside it", 0x03, "d/t.dbf", "D:E", {{"d/t.fpt", 64}},
       "d/t.fpt"},
      {"another writer's version 0x84: its .DBT", 0x84, "d/t.dbf", "D:E", {{"d/t.dbt", 512}}, "d/t.dbt"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryVolume volume;
    TableSpec spec;
    spec.version = c.version;
    spec.fields = {{"NOTE", 'M', 4}};
    spec.records = {RecordBytes().I32(0)};
    volume.Put(c.table, TableBytes(spec));
    uint16_t expectedBlockSize = 0;
    for (const auto& [name, blockSize] : c.memos) {
      int kind = c.version == 0x8B || c.version == 0x84 ? kMemoDbase4 : kMemoFoxPro;
      volume.Put(name, blockSize != 0 ? MemoBytes(kind, blockSize).bytes() : Bytes(100, 0));
      if (c.opened != nullptr && std::string(name) == c.opened) expectedBlockSize = blockSize;
    }
    ASSERT_EQ(OpenTable(table, c.table, 0), kOpenReadWrite);
    OpenMemo(table, c.table, c.list);
    if (c.opened == nullptr) {
      EXPECT_EQ(table.memoFile, kNoFile);
      EXPECT_EQ(table.memoPath, nullptr);
    } else if (table.memoPath == nullptr) {
      ADD_FAILURE() << "no memo file opened";
    } else {
      EXPECT_STREQ(table.memoPath, c.opened);
      EXPECT_EQ(table.memoBlockSize, expectedBlockSize);
    }
    CloseTable(table);  // while the volume stands
  }
}

}  // namespace
