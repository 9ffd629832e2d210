// Every key of the key map on a table opened for writing: each is taken by
// the screen (the browse screen stays, or the dialog the key opens shows),
// none changes the table file, and the host's own keys still work: F1 opens
// the help of the screen, Esc and F10 leave.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EveryKey : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryKey, IsTakenAndWritesNothing) {
  Put("t.dbf", PeopleTable(40));
  const std::string before = FileBytes(Path("t.dbf"));
  // Two hidden columns and a mark first, so that the column and mark keys
  // meet their fuller cases.
  Press(s, "Space Shift+Del Shift+Del");
  Press(s, GetParam());
  const int shot = Look(s);
  const int result = RunCommandLine(s, "/E t.dbf");
  EXPECT_EQ(result, 0) << s.error;
  EXPECT_EQ(FileBytes(Path("t.dbf")), before);
  // The browse screen is still under whatever the key opened.
  EXPECT_NE(TitleLine(Shot(s, shot)).find("t.dbf"), std::string::npos) << ScreenText(Shot(s, shot));
}

INSTANTIATE_TEST_SUITE_P(KeyMap, EveryKey, ::testing::Values(
    "Up", "Down", "PgUp", "PgDn", "MsWheelUp", "MsWheelDown", "Ctrl+PgUp", "Ctrl+PgDn", "Home", "End",
    "Left", "Right", "Ctrl+Home", "Ctrl+End", "Tab", "Shift+Tab", "Ctrl+Up", "Ctrl+Down", "Space", "Ins",
    "Shift+Up", "Shift+Down", "Gray+", "Gray-", "Gray*", "Ctrl+Gray*", "F5", "Ctrl+Left", "Ctrl+Right",
    "Shift+Left", "Shift+Right", "Alt+Left", "Alt+Right", "Alt+Home", "Alt+End", "Shift+Enter",
    // Del and Ctrl+D flag records at once: the deletion-flag scenarios check what they write.
    "Shift+Del", "Shift+Ins", "Enter", "Ctrl+Del", "F4", "F3", "Ctrl+I", "Ctrl+C",
    "Ctrl+Ins", "Shift+F2", "F2", "F6", "F7", "Ctrl+F", "Shift+F7", "Alt+F7", "Ctrl+F7", "F8", "Shift+F8",
    "Alt+F8", "F9", "Shift+F9", "Ctrl+F2", "Alt+F1", "Shift+F6", "Alt+F6", "Ctrl+F6"));

// Another program cuts the table from 30 records to 10 while the screen
// shows it: the next key, also one that draws no grid of its own, first
// takes the table afresh, so the count in the title follows and the records
// that are gone leave the grid.
TEST_F(ScreenTest, EachKeyFirstFollowsATableAnotherProgramCut) {
  const TableSpec spec = PeopleTable(30);
  const auto kept = ComputedHeaderLength(spec) + 10u * ComputedRecordLength(spec);
  for (const char* key : {"Down", "Right", "Ctrl+Ins", "Space"}) {
    SCOPED_TRACE(key);
    Put("t.dbf", spec);
    Start();
    Call(s, [&](Script&) { std::filesystem::resize_file(Path("t.dbf"), kept); });
    Press(s, key);
    const int shot = Look(s);
    Run("/N t.dbf");
    EXPECT_NE(TitleLine(Shot(s, shot)).find("/10"), std::string::npos) << TitleLine(Shot(s, shot));
    EXPECT_EQ(TitleLine(Shot(s, shot)).find("/30"), std::string::npos) << TitleLine(Shot(s, shot));
    EXPECT_NE(GridLine(Shot(s, shot), 9).find("10"), std::string::npos) << ScreenText(Shot(s, shot));
    EXPECT_EQ(GridLine(Shot(s, shot), 10).find_first_not_of(' '), std::string::npos) << ScreenText(Shot(s, shot));
  }
}

TEST_F(ScreenTest, F1ShowsTheHelpOfTheScreenAndSlotOneToo) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "F1");
  const int help = Look(s);
  Press(s, "Esc");
  Click(s, 3, 24);
  const int slot = Look(s);
  Press(s, "Esc");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, help), "The browse screen")) << ScreenText(Shot(s, help));
  EXPECT_TRUE(HasText(Shot(s, slot), "The browse screen")) << ScreenText(Shot(s, slot));
}

TEST_F(ScreenTest, LeavingWithEscF10OrShiftF10EndsTheRun) {
  for (const char* key : {"Esc", "F10", "Shift+F10"}) {
    Put("t.dbf", PeopleTable(5));
    Start();
    Press(s, key);
    Press(s, "Down");  // after the dialog closed, nothing takes it
    const int after = Look(s);
    Run("t.dbf");
    EXPECT_FALSE(HasText(Shot(s, after), "1Help")) << key << "\n" << ScreenText(Shot(s, after));
    EXPECT_EQ(s.eventsTaken, 1) << key << ": the dialog closed on it, Down was never read";
  }
}

}  // namespace

namespace {

TEST_F(ScreenTest, TableWithoutFieldsShowsItsRecordsAndTakesEveryKey) {
  TableSpec spec;
  spec.tail = Bytes(40, 0);  // the terminator in the first slot, a header of 72 bytes
  spec.tail[0] = 0x0D;
  for (int i = 0; i < 3; ++i) spec.records.push_back(RecordBytes());
  Put("n.dbf", spec);
  const int start = Look(s);
  Press(s, "Right End Tab Shift+Tab Shift+Del Shift+Ins Ctrl+Right Shift+Right Alt+End F3 F4 F2 Esc");
  Press(s, "Down Space Ctrl+Gray* F5 Shift+Enter Alt+F6 Ctrl+Down");
  const int end = Look(s);
  Run("/N /E n.dbf");
  EXPECT_EQ(HeaderLine(Shot(s, start)), "***│") << ScreenText(Shot(s, start));
  EXPECT_EQ(FilledRows(Shot(s, start)), 3);
  EXPECT_TRUE(HasText(Shot(s, end), "1Help")) << ScreenText(Shot(s, end));
}

}  // namespace
