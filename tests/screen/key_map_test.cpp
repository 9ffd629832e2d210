// Every key of the key map on a table opened for writing: each is taken by
// the screen (the browse screen stays, or the dialog the key opens shows),
// none changes the table file, and the host's own keys still work: F1 opens
// the help of the screen, Esc and F10 leave.
#include <filesystem>
#include <fstream>
#include <functional>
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

// A key-bar slot runs the command of its F key: the same keys before, the
// key or a click on the slot, and the same keys after give the same screen
// and the same calls of the host's editor.
TEST_F(ScreenTest, KeyBarSlots2To4AnswerAsF2ToF4) {
  TableSpec memos;
  memos.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
  MemoBytes memo(2, 64);
  memos.records.push_back(RecordBytes().CText("r1", 8).I32(static_cast<int32_t>(memo.Add("the first memo"))));
  struct Case {
    const char* what;
    int slot;
    bool memoTable;
    std::function<void(Script&)> lead;
    const char* after;  // keys after the command
    std::function<void(const ScriptScreen&, const Script&)> check;
  } cases[] = {
      {"F2: the table information, then the chosen field's column", 2, false, nullptr, "Down Down Enter",
       [](const ScriptScreen& shot, const Script&) { EXPECT_EQ(FieldOf(shot), 3) << ScreenText(shot); }},
      {"F3: the next record that meets the conditions", 3, false,
       [](Script& sc) {
         Press(sc, "Alt+F7 Enter Down Enter Tab Enter Down Down Down Enter Tab");  // QTY >= …
         Type(sc, "150");
         Press(sc, "Enter");
       },
       "",
       [](const ScriptScreen& shot, const Script&) {
         EXPECT_EQ(CursorRecordOf(shot), 16) << ScreenText(shot);
         EXPECT_NE(TitleLine(shot).find("(QTY >= 150)"), std::string::npos) << TitleLine(shot);
       }},
      {"F3 on a memo column: the memo in the host's editor", 3, true, [](Script& sc) { Press(sc, "Right"); }, "",
       [](const ScriptScreen&, const Script& sc) {
         ASSERT_EQ(sc.editorCalls.size(), 1u);
         EXPECT_EQ(sc.editorCalls[0].original, "the first memo");
       }},
      {"F4 on a memo column: the memo in the host's editor", 4, true, [](Script& sc) { Press(sc, "Right"); }, "",
       [](const ScriptScreen&, const Script& sc) {
         ASSERT_EQ(sc.editorCalls.size(), 1u);
         EXPECT_EQ(sc.editorCalls[0].original, "the first memo");
       }},
      {"F4 elsewhere: the record editor", 4, false, nullptr, "",
       [](const ScriptScreen& shot, const Script& sc) {
         EXPECT_TRUE(HasText(shot, "[ Save ]")) << ScreenText(shot);
         EXPECT_TRUE(sc.editorCalls.empty());
       }},
  };
  const char* const kFKeys[] = {"", "F1", "F2", "F3", "F4"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string screens[2];
    for (int clicked = 0; clicked < 2; ++clicked) {
      SCOPED_TRACE(clicked ? "slot" : "key");
      const char* table = c.memoTable ? "m.dbf" : "t.dbf";
      if (c.memoTable) {
        Put(table, memos);
        std::ofstream(Path("m.FPT"), std::ios::binary)
            .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
      } else {
        Put(table, PeopleTable(30));
      }
      Start();
      if (c.lead) c.lead(s);
      if (clicked) Click(s, 8 * (c.slot - 1) + 3, 24);
      else Press(s, kFKeys[c.slot]);
      if (*c.after) Press(s, c.after);
      const int shot = Look(s);
      Run(std::string("/E ") + table);
      c.check(Shot(s, shot), s);
      screens[clicked] = ScreenText(Shot(s, shot));
    }
    EXPECT_EQ(screens[1], screens[0]);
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
