// The start of a run: the command text after the prefix (switches, the file
// name, and the export base name taken from it) and the fresh Browser.
#include <string>

#include "browse_unit.h"
#include "run/browse_run.h"

namespace {

using CommandLineTest = BrowseUnit;

TEST_F(CommandLineTest, SwitchesAndFileName) {
  const struct {
    const char* text;
    uint32_t flags;
    uint16_t readOnly;
    const char* file;
  } cases[] = {
      {"/n /M data.dbf", TableCodePage | ShowRecNum | ShowMemoFull, 1, "data.dbf"},
      {"/E /D my table.dbf", 0, 0, "my table.dbf"},
      {"/x t.dbf", TableCodePage, 1, "t.dbf"},
      {"t.dbf /N", TableCodePage, 1, "t.dbf /N"},
      {"  /e   t.dbf", TableCodePage, 0, "t.dbf"},
      {"/home/user/t.dbf", TableCodePage, 1, "/home/user/t.dbf"},
      {"/N /", TableCodePage | ShowRecNum, 1, ""},
  };
  for (const auto& c : cases) {
    b->flags = 0;
    b->readOnly = 0;
    ParseCommandLine(*b, c.text);
    EXPECT_EQ(b->flags, c.flags) << c.text;
    EXPECT_EQ(b->readOnly, c.readOnly) << c.text;
    EXPECT_STREQ(b->fileName, c.file) << c.text;
  }
}

TEST_F(CommandLineTest, LongCommandTextIsCutToAPath) {
  const std::string text(600, 'x');
  ParseCommandLine(*b, text.c_str());
  EXPECT_EQ(std::string(b->fileName), std::string(kPathMax - 1, 'x'));
}

TEST_F(CommandLineTest, ExportNameDropsOnlyTheFileExtension) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"t.dbf", "t"},
      {"C:\\data.old\\table", "C:\\data.old\\table"},
      {"/data.old/table", "/data.old/table"},
      {"C:\\data\\t.x.dbf", "C:\\data\\t.x"},
      {".dbf", ".dbf"},
  };
  for (const auto& c : cases) {
    std::snprintf(b->fileName, sizeof b->fileName, "%s", c.file);
    ExportBaseName(*b);
    EXPECT_STREQ(b->exportName, c.name) << c.file;
  }
}

// The record a run starts from: nothing held, and a table that is closed
// (kNoFile, not the 0 of zero-filled memory), so OpenTable accepts it.
TEST_F(CommandLineTest, NewBrowserStartsEmptyWithItsTableClosed) {
  Browser* fresh = NewBrowser();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->readOnly, 0);
  EXPECT_EQ(fresh->flags, 0u);
  EXPECT_EQ(fresh->screen, nullptr);
  EXPECT_EQ(fresh->columns, nullptr);
  EXPECT_EQ(fresh->marks, nullptr);
  EXPECT_EQ(fresh->charTable, nullptr);
  EXPECT_EQ(fresh->markedCount, 0u);
  EXPECT_EQ(fresh->hiddenCount, 0);
  EXPECT_EQ(fresh->table.file, kNoFile);
  EXPECT_EQ(fresh->table.memoFile, kNoFile);
  EXPECT_EQ(fresh->table.recordBuffer, nullptr);
}

}  // namespace
