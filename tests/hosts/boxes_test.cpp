// The host's ready-made boxes: Menu (preselected entry, wrap, height limit,
// separators, break keys, cancel), Message (title, separator line, button
// row, warning colours, -1 on Esc) and InputBox (history, buttons, cancel).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/hosts/probe_session.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct MenuRun {
  std::vector<FarMenuItem> items;
  int maxHeight = 0;
  uint32_t flags = 0;
  const int* breakKeys = nullptr;
  int breakCode = -7;
  int answer = -99;
};
MenuRun* menu = nullptr;

std::vector<FarMenuItem> Entries(int count, int selected) {
  std::vector<FarMenuItem> items(count);
  for (int i = 0; i < count; ++i) {
    items[i] = FarMenuItem{};
    std::snprintf(items[i].Text, sizeof items[i].Text, "entry %d", i);
    items[i].Selected = i == selected;
  }
  return items;
}

int RunMenu(Script& s, MenuRun* run) {
  menu = run;
  return RunScenario(s, [](const PluginStartupInfo& info) {
    menu->answer = info.Menu(info.ModuleNumber, -1, -1, menu->maxHeight, menu->flags, "Title",
                             "bottom", "Contents", menu->breakKeys, &menu->breakCode,
                             menu->items.data(), static_cast<int>(menu->items.size()));
  });
}

const char* message = nullptr;
uint32_t messageFlags = 0;
int messageButtons = 0;
int messageAnswer = -99;

int RunMessage(Script& s, const char* text, uint32_t flags, int buttons) {
  message = text;
  messageFlags = flags;
  messageButtons = buttons;
  return RunScenario(s, [](const PluginStartupInfo& info) {
    messageAnswer = info.Message(info.ModuleNumber, messageFlags, "Contents",
                                 reinterpret_cast<const char* const*>(message), 0, messageButtons);
  });
}

}  // namespace

TEST(Menu, StartsOnTheSelectedEntryAndAnswersTheChosenOne) {
  struct Case {
    const char* keys;
    uint32_t flags;
    int answer;
  };
  const Case cases[] = {
      {"Enter", 0, 2},
      {"Down Enter", 0, 3},
      {"Up Up Up Enter", 0, 0},                // stops at the top without wrap
      {"Up Up Up Enter", FMENU_WRAPMODE, 4},   // wraps to the last entry
      {"End Down Enter", FMENU_WRAPMODE, 0},
      {"Esc", 0, -1},
  };
  for (const Case& c : cases) {
    Script s = ProbeScript();
    MenuRun run{Entries(5, 2)};
    run.flags = c.flags;
    Press(s, c.keys);
    RunMenu(s, &run);
    EXPECT_EQ(run.answer, c.answer) << c.keys << " flags " << c.flags;
  }
}

TEST(Menu, SeparatorsAreSkippedAndHeightIsLimitedWithScrolling) {
  Script s = ProbeScript();
  MenuRun run{Entries(12, 0)};
  run.items[1].Separator = 1;
  run.maxHeight = 4;
  const int top = Look(s);
  Press(s, "Down");
  const int second = Look(s);
  Press(s, "End");
  const int bottom = Look(s);
  Press(s, "Enter");
  RunMenu(s, &run);
  EXPECT_EQ(run.answer, 11);
  const std::string first = ScreenText(Shot(s, top));
  EXPECT_THAT(first, HasSubstr("entry 3"));
  EXPECT_THAT(first, Not(HasSubstr("entry 4")));
  EXPECT_THAT(first, HasSubstr(" Title "));
  EXPECT_THAT(first, HasSubstr(" bottom "));
  EXPECT_THAT(first, HasSubstr("╟"));  // the separator joins the frame
  EXPECT_EQ(ScreenAttrOf(Shot(s, second), "entry 2"), 0x0F);  // Down skipped the separator
  const std::string last = ScreenText(Shot(s, bottom));
  EXPECT_THAT(last, HasSubstr("entry 11"));
  EXPECT_THAT(last, Not(HasSubstr("entry 7")));
}

TEST(Menu, BreakKeyAnswersTheCurrentEntryAndItsIndex) {
  static const int keys[] = {0x73 /* VK_F4 */, (4 << 16) | 0x2E /* Shift+Del */, 0};
  Script s = ProbeScript();
  MenuRun run{Entries(3, 1)};
  run.breakKeys = keys;
  Press(s, "Down Shift+Del");
  RunMenu(s, &run);
  EXPECT_EQ(run.answer, 2);
  EXPECT_EQ(run.breakCode, 1);
}

TEST(Message, AllInOneTextHasTitleSeparatorAndButtons) {
  Script s = ProbeScript();
  const int shot = Look(s);
  Press(s, "Right Enter");
  RunMessage(s, "Tabulor\n\nFirst line\n\x01\nYes\nNo", FMSG_ALLINONE, 2);
  EXPECT_EQ(messageAnswer, 1);
  const ScriptScreen& screen = Shot(s, shot);
  int x = 0, y = 0, bx = 0, by = 0, sx = 0, sy = 0, fx = 0, fy = 0;
  ASSERT_TRUE(ScreenFind(screen, " Tabulor ", &x, &y));
  ASSERT_TRUE(ScreenFind(screen, "First line", &fx, &fy));
  ASSERT_TRUE(ScreenFind(screen, "╟─", &sx, &sy));
  ASSERT_TRUE(ScreenFind(screen, "[ Yes ] [ No ]", &bx, &by));
  EXPECT_EQ(fy, y + 2);
  EXPECT_EQ(sy, fy + 1);
  EXPECT_EQ(by, sy + 1);
  EXPECT_EQ(ScreenAttrOf(screen, "First line"), 0x70);
  EXPECT_EQ(ScreenAttrOf(screen, "[ Yes ]"), 0x30);  // the first button has the focus
}

TEST(Message, WarningColoursAndEscAnswersMinusOne) {
  Script s = ProbeScript();
  const int shot = Look(s);
  Press(s, "Esc");
  RunMessage(s, "Error\nSomething failed\nOK", FMSG_ALLINONE | FMSG_WARNING, 1);
  EXPECT_EQ(messageAnswer, -1);
  EXPECT_EQ(ScreenAttrOf(Shot(s, shot), "Something failed"), 0x4F);
}

TEST(Message, ItemArrayFormAndStandardButtons) {
  static const char* const items[] = {"Title", "line one", "line two", "Go", "Stop"};
  static int answer, standard;
  Script s = ProbeScript();
  const int shot = Look(s);
  Press(s, "Tab Enter Enter");
  RunScenario(s, [](const PluginStartupInfo& info) {
    answer = info.Message(info.ModuleNumber, 0, nullptr, items, 5, 2);
    standard = info.Message(info.ModuleNumber, FMSG_MB_YESNO, nullptr, items, 3, 0);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(standard, 0);
  EXPECT_THAT(ScreenText(Shot(s, shot)), HasSubstr("line two"));
}

TEST(InputBox, ConfirmedTextRecallsHistoryAndCancelAnswersZero) {
  static char first[260], second[260], third[260];
  static int answers[3];
  Script s = ProbeScript();
  Type(s, "C:\\data\\t.dbf");
  Press(s, "Enter");
  const int shot = Look(s);
  Press(s, "Enter");  // the last history entry is offered again
  Type(s, "x");
  Press(s, "Tab Tab Enter");  // Cancel
  RunScenario(s, [](const PluginStartupInfo& info) {
    answers[0] = info.InputBox("Import", "Table to import", "Tabulorfiles", "", first, 260,
                               "Import", FIB_BUTTONS);
    answers[1] = info.InputBox("Import", "Table to import", "Tabulorfiles", "", second, 260,
                               "Import", FIB_BUTTONS);
    answers[2] = info.InputBox("Import", "Table to import", "Tabulorfiles", "", third, 260,
                               "Import", FIB_BUTTONS);
  });
  EXPECT_EQ(answers[0], 1);
  EXPECT_STREQ(first, "C:\\data\\t.dbf");
  EXPECT_EQ(answers[1], 1);
  EXPECT_STREQ(second, "C:\\data\\t.dbf");
  EXPECT_EQ(answers[2], 0);
  const std::string screen = ScreenText(Shot(s, shot));
  EXPECT_THAT(screen, HasSubstr("Table to import"));
  EXPECT_THAT(screen, HasSubstr("[ OK ] [ Cancel ]"));
}

TEST(InputBox, ResultIsCutToTheBufferAndEmptyIsRefused) {
  static char small[5];
  static int cut, empty;
  Script s = ProbeScript();
  Type(s, "abcdefgh");
  Press(s, "Enter Enter");
  RunScenario(s, [](const PluginStartupInfo& info) {
    cut = info.InputBox("T", "P", nullptr, "", small, sizeof small, nullptr, 0);
    char none[10];
    empty = info.InputBox("T", "P", nullptr, "", none, sizeof none, nullptr, 0);
  });
  EXPECT_EQ(cut, 1);
  EXPECT_STREQ(small, "abcd");
  EXPECT_EQ(empty, 0);
}
