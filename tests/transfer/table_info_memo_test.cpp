// The table information names the memo file that is open, with the settings
// a first run has (the list "D:E"): a FoxPro table t.dbf finds its memo file
// written in lower case, t.fpt, or in upper case; a table without one says so.
// Its Check button checks the memo references; it lists what other runs
// left beside the table.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

TEST_F(ScreenTest, InformationNamesTheOpenMemoFile) {
  const struct {
    const char* memo;  // the memo file written beside t.dbf, or null
    const char* line;
  } cases[] = {
#if defined(_WIN32)
      // The system ignores case: the name looked for is the one opened.
      {"t.fpt", "Memo file                  t.FPT"},
      {"T.FPT", "Memo file                  t.FPT"},
#else
      {"t.fpt", "Memo file                  t.fpt"},
      {"T.FPT", "Memo file                  T.FPT"},
#endif
      {nullptr, "Memo file                   none"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TableSpec spec;
    spec.version = 0x30;
    spec.fields = {{"NOTE", 'M', 4}};
    MemoBytes memo(2, 64);
    spec.records = {RecordBytes().I32(static_cast<int32_t>(memo.Add("remember")))};
    Put("t.dbf", spec);
    if (c.memo != nullptr) {
      std::ofstream out(Path(c.memo), std::ios::binary);
      out.write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
    }
    Start();
    Press(s, "F2");
    const int dialog = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, dialog), c.line)) << ScreenText(Shot(s, dialog));
  }
}

// Four records: a sound memo, a reference past the memo file, a reference
// into its header, and one sharing record 1's block; one more memo that no
// record references.
TEST_F(ScreenTest, CheckFindsTheBadMemoReferencesAndTheUnusedSpace) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NOTE", 'M', 4}};
  MemoBytes memo(2, 64);
  const uint32_t first = memo.Add("remember");
  memo.Add("nobody reads this one");
  for (uint32_t block : {first, 99u, 2u, first}) spec.records.push_back(RecordBytes().I32(static_cast<int32_t>(block)));
  Put("t.dbf", spec);
  {
    std::ofstream out(Path("t.fpt"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  }
  Press(s, "F2 Tab Enter");
  const int report = Look(s);
  Run("t.dbf");
  const ScriptScreen& r = Shot(s, report);
  const struct {
    const char* label;
    const char* count;
  } counts[] = {{"Memo references", "4"}, {"Outside the memo file", "1"}, {"Into its header", "1"},
                {"No readable memo there", "0"}, {"Blocks of another reference", "1"}};
  const std::string text = ScreenText(r);
  for (const auto& c : counts)
    EXPECT_THAT(text, ::testing::ContainsRegex(std::string(c.label) + " +" + c.count + " ")) << c.label;
  for (const char* line : {"Unused: 1 blocks, 64 bytes", "Record 2, NOTE, block 99: Outside the memo file",
                           "Record 3, NOTE, block 2: Into its header", "Record 4, NOTE, block 8: Blocks of another"})
    EXPECT_TRUE(HasText(r, line)) << line << "\n" << text;
}

TEST_F(ScreenTest, InformationListsWhatOtherRunsLeftBesideTheTable) {
  Put("t.dbf", PeopleTable(2));
  // Process 0 never ends: its temporary file is no leftover to remove.
  std::ofstream(Path("t.dbf.~tab0-x0")) << "half a table";
  Press(s, "F2");
  const int dialog = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "Left by other runs:")) << ScreenText(Shot(s, dialog));
  // A line longer than the box keeps its start and its end.
  EXPECT_TRUE(HasText(Shot(s, dialog), "t.dbf.~tab0-x0 ..."));
  EXPECT_TRUE(HasText(Shot(s, dialog), "still running)"));
  EXPECT_TRUE(std::filesystem::exists(Path("t.dbf.~tab0-x0")));
}

}  // namespace
