// Item types and their flags: edit histories, masked fixed edits, drop-down
// combo boxes with DN_LISTCHANGE, list boxes, radio groups, separators and
// user controls drawn from the plug-in's cells.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/hosts/dialog_harness.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One focused item inside a box, Enter closing on it.
DialogRun Single(FarDialogItem item) {
  // The item lands at index 1, behind the box, so tests read items[1] and an answer of 1 means the
  // dialog closed on it.
  DialogRun run;
  run.items = {Item(DI_DOUBLEBOX, 3, 1, 36, 8, "Items"), item};
  run.items[1].Focus = 1;
  run.items[1].DefaultButton = 1;
  return run;
}

FarListItem Entry(const char* text, uint32_t flags = 0) {
  FarListItem e{};
  e.Flags = flags;
  std::snprintf(e.Text, sizeof e.Text, "%s", text);
  return e;
}

}  // namespace

TEST(DialogItems, HistoryIsRecalledNewestFirstWithCtrlDown) {
  static const char* const kHistory = "SearchText";
  auto edit = [] {
    FarDialogItem it = Item(DI_EDIT, 5, 3, 30, 3, "", DIF_HISTORY);
    it.History = kHistory;
    return Single(it);
  };
  Script s = ProbeScript();
  DialogRun first = edit(), second = edit(), third = edit(), fourth = edit();
  Type(s, "first");
  Press(s, "Enter");
  Type(s, "second");
  Press(s, "Enter");
  // The third dialog starts here. Its list opens on the newest entry, "second"; Down moves to
  // "first", one Enter picks it and the next closes the dialog.
  Press(s, "Ctrl+Down");
  const int list = Look(s);
  Press(s, "Down Enter Enter");
  Press(s, "Esc");  // cancelled: nothing is added
  // Static, so the lambda can reach the runs without capturing them. All four dialogs share one
  // scenario, so the history one leaves is there for the next.
  static DialogRun* runs[4];
  runs[0] = &first, runs[1] = &second, runs[2] = &third, runs[3] = &fourth;
  RunScenario(s, [](const PluginStartupInfo& info) {
    for (DialogRun* r : runs)
      r->answer = info.Dialog(info.ModuleNumber, -1, -1, 40, 10, nullptr, r->items.data(),
                              static_cast<int>(r->items.size()));
  });
  EXPECT_STREQ(first.items[1].Data, "first");
  EXPECT_EQ(third.answer, 1);
  EXPECT_STREQ(third.items[1].Data, "first");
  EXPECT_EQ(fourth.answer, -1);
  const std::string screen = ScreenText(Shot(s, list));
  ASSERT_THAT(screen, HasSubstr("second"));
  EXPECT_LT(screen.find("second"), screen.find("first"));
}

TEST(DialogItems, MaskedFixedEditRefusesLettersInDigitPositions) {
  struct Case {
    const char* mask;
    const char* initial;
    const char* typed;
    const char* result;
  };
  // In the first case the letters are refused and the slashes are stepped over, so the digits 1 2
  // 0 3 2 0 2 4 fill the date. In the second, one digit overwrites only the first position. In the
  // third, X accepts the minus sign, "a" is refused, and the three unfilled positions come back as
  // blanks.
  const Case cases[] = {
      {"99/99/9999", "", "1a2b03x2024", "12/03/2024"},
      {"99/99/9999", "01/02/2003", "9", "91/02/2003"},
      {"X999999", "", "-a12b3", "-123   "},
      {"99.99", "12.34", "", "12.34"},
  };
  for (const Case& c : cases) {
    Script s = ProbeScript();
    // The right edge is inclusive, hence the -1: a mask of ten characters spans columns 5 to 14.
    FarDialogItem it = Item(DI_FIXEDIT, 5, 3, 5 + static_cast<int>(std::strlen(c.mask)) - 1, 3,
                            c.initial, DIF_MASKEDIT);
    it.Mask = c.mask;
    DialogRun run = Single(it);
    Type(s, c.typed);
    Press(s, "Enter");
    RunDialog(s, &run);
    EXPECT_STREQ(run.items[1].Data, c.result) << c.mask << " typing " << c.typed;
  }
}

TEST(DialogItems, FixedEditWithoutMaskHoldsNoMoreThanItsWidth) {
  Script s = ProbeScript();
  // Columns 5 to 7 hold three characters, so the last two of "B3xyz" are refused.
  DialogRun run = Single(Item(DI_FIXEDIT, 5, 3, 7, 3, ""));
  Type(s, "B3xyz");
  Press(s, "Enter");
  RunDialog(s, &run);
  EXPECT_STREQ(run.items[1].Data, "B3x");
}

TEST(DialogItems, DropDownListOpensOnEnterAndReportsTheChange) {
  static FarListItem entries[3];
  entries[0] = Entry("Win");
  entries[1] = Entry("Dos", LIF_SELECTED);
  entries[2] = Entry("Alt");
  static FarList list{3, entries};
  FarDialogItem combo = Item(DI_COMBOBOX, 5, 3, 12, 3, "", DIF_DROPDOWNLIST);
  combo.ListItems = &list;
  DialogRun run = Single(combo);
  run.items.push_back(Item(DI_BUTTON, 5, 6, 0, 6, "OK"));
  Script s = ProbeScript();
  const int closed = Look(s);
  Press(s, "Enter");
  const int open = Look(s);
  Press(s, "Down Enter");  // picks "Alt"
  Press(s, "Ctrl+Down Esc");  // opened and left: no change
  // Enter on the combo box opens its list, so focus must move to OK before Enter can close the
  // dialog. OK is item 2, the expected answer.
  Press(s, "Tab Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, 2);
  // The 2 is the index of "Alt". Opening the list and leaving it with Esc must not add a second
  // report.
  EXPECT_THAT(Logged(run, DN_LISTCHANGE), ElementsAre(LoggedMessage{DN_LISTCHANGE, 1, 2}));
  EXPECT_STREQ(run.items[1].Data, "Alt");
  // The selection is written back into the caller's own entries, so the flag has moved from "Dos"
  // to "Alt".
  EXPECT_FALSE(entries[1].Flags & LIF_SELECTED);
  EXPECT_TRUE(entries[2].Flags & LIF_SELECTED);
  EXPECT_THAT(ScreenLine(Shot(s, closed), 10), HasSubstr("Dos"));
  const std::string dropped = ScreenText(Shot(s, open));
  EXPECT_THAT(dropped, HasSubstr("Win"));
  EXPECT_THAT(dropped, HasSubstr("Alt"));
}

TEST(DialogItems, DropDownListAsWideAsItsTextShowsItWhole) {
  // A drop-down list has no cursor, so its text never scrolls to make room for one.
  static FarListItem entries[2];
  entries[0] = Entry("Win", LIF_SELECTED);
  entries[1] = Entry("Dos");
  static FarList list{2, entries};
  // Columns 5 to 7 are exactly as wide as "Win", so a cell kept free for a cursor would cost a
  // letter.
  FarDialogItem combo = Item(DI_COMBOBOX, 5, 3, 7, 3, "", DIF_DROPDOWNLIST);
  combo.ListItems = &list;
  DialogRun run = Single(combo);
  Script s = ProbeScript();
  const int shown = Look(s);
  Press(s, "Esc");
  RunDialog(s, &run);
  EXPECT_THAT(ScreenLine(Shot(s, shown), 10), HasSubstr("Win"));
}

TEST(DialogItems, ListChangeAnsweredFalseKeepsTheOldEntry) {
  static FarListItem entries[2];
  entries[0] = Entry("one");
  entries[1] = Entry("two");
  static FarList list{2, entries};
  FarDialogItem combo = Item(DI_COMBOBOX, 5, 3, 12, 3, "", DIF_DROPDOWNLIST);
  combo.ListItems = &list;
  DialogRun run = Single(combo);
  // Returning true only for DN_LISTCHANGE makes the 0 a refusal of the change; for other messages
  // the 0 is ignored and DefDlgProc answers.
  run.hook = [](HANDLE, int msg, int, HostLong, HostLong* answer) {
    *answer = 0;
    return msg == DN_LISTCHANGE;
  };
  Script s = ProbeScript();
  Click(s, 25, 10);  // a click on the field opens the list
  Press(s, "Down Enter Esc");
  RunDialog(s, &run);
  EXPECT_EQ(Logged(run, DN_LISTCHANGE).size(), 1u);
  EXPECT_STREQ(run.items[1].Data, "one");
  // Neither entry was marked at the start. The first counts as the current one, and it carries the
  // flag once the change to "two" is refused.
  EXPECT_TRUE(entries[0].Flags & LIF_SELECTED);
}

TEST(DialogItems, ListBoxScrollsInItsFrameAndEnterClosesOnIt) {
  static FarListItem entries[8];
  const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  for (int i = 0; i < 8; ++i) entries[i] = Entry(names[i], i == 0 ? uint32_t{LIF_SELECTED} : 0u);
  static FarList list{8, entries};
  FarDialogItem box = Item(DI_LISTBOX, 4, 2, 20, 6, "");  // three rows inside the frame
  box.ListItems = &list;
  DialogRun run = Single(box);
  Script s = ProbeScript();
  // Four steps from "alpha" reach index 4, "epsilon". With three rows visible, the top row is then
  // index 2, "gamma".
  Press(s, "Down Down Down Down");
  const int scrolled = Look(s);
  Press(s, "Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, 1);
  EXPECT_TRUE(entries[4].Flags & LIF_SELECTED);
  EXPECT_EQ(Logged(run, DN_LISTCHANGE).back(), (LoggedMessage{DN_LISTCHANGE, 1, 4}));
  const ScriptScreen& screen = Shot(s, scrolled);
  // The dialog's top is screen row 7, so item rows 2 to 6 are screen rows 9 to 13: the frame takes
  // the outer two and the entries 10 to 12.
  EXPECT_THAT(ScreenLine(screen, 9), HasSubstr("┌"));
  EXPECT_THAT(ScreenLine(screen, 10), HasSubstr("gamma"));
  EXPECT_THAT(ScreenLine(screen, 12), HasSubstr("epsilon"));
  EXPECT_THAT(ScreenText(screen), Not(HasSubstr("alpha")));
  EXPECT_EQ(ScreenAttrOf(screen, "epsilon"), 0x0F);  // the selected entry of the focused list
}

// A page of a list box is its rows less one: the entry at the bottom of the
// page becomes the top of the next. Three rows over eight entries.
TEST(DialogItems, ListBoxPagesByItsRowsLessOne) {
  static FarListItem entries[8];
  const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  for (int i = 0; i < 8; ++i) entries[i] = Entry(names[i], i == 0 ? uint32_t{LIF_SELECTED} : 0u);
  static FarList list{8, entries};
  FarDialogItem box = Item(DI_LISTBOX, 4, 2, 20, 6, "");
  box.ListItems = &list;
  DialogRun run = Single(box);
  Script s = ProbeScript();
  // Each row continues from the state the last one left. A page is 3 - 1 = 2 entries, so PgDn goes
  // 0, 2, 4 and PgUp back 2, 0. The view scrolls only when the selection leaves it: at index 2
  // "alpha" is still on top, at 4 "gamma" is. End selects index 7 with 5 on top, and PgUp then
  // lands on 5, "zeta".
  const struct {
    const char* keys;
    const char* top;       // the first row inside the frame
    const char* selected;  // the entry in the selected colour
  } pages[] = {{"PgDn", "alpha", "gamma"}, {"PgDn", "gamma", "epsilon"}, {"PgUp", "gamma", "gamma"},
               {"PgUp", "alpha", "alpha"}, {"End PgUp", "zeta", "zeta"}};
  // Look only queues a snapshot and returns its number; the screens can be read once RunDialog has
  // played the script.
  std::vector<int> shots;
  for (const auto& page : pages) {
    Press(s, page.keys);
    shots.push_back(Look(s));
  }
  Press(s, "Enter");
  RunDialog(s, &run);
  for (size_t i = 0; i < shots.size(); ++i) {
    const ScriptScreen& screen = Shot(s, shots[i]);
    EXPECT_THAT(ScreenLine(screen, 10), HasSubstr(pages[i].top)) << i << "\n" << ScreenText(screen);
    EXPECT_EQ(ScreenAttrOf(screen, pages[i].selected), 0x0F) << i << "\n" << ScreenText(screen);
  }
  std::vector<int> positions;
  for (const LoggedMessage& m : Logged(run, DN_LISTCHANGE)) positions.push_back(static_cast<int>(m.p2));
  // There are six reports for five table rows because "End PgUp" moves twice, to 7 and then to 5.
  EXPECT_THAT(positions, ElementsAre(2, 4, 2, 0, 7, 5));
  EXPECT_EQ(run.answer, 1);
  EXPECT_TRUE(entries[5].Flags & LIF_SELECTED);
}

TEST(DialogItems, RadioButtonsOfAGroupExcludeEachOther) {
  DialogRun run;
  // DIF_GROUP starts a new group, so "one" and "two" belong together and "other" is alone.
  // Selecting "two" must clear "one" and leave "other" set.
  run.items = {Item(DI_RADIOBUTTON, 5, 2, 0, 2, "one", DIF_GROUP),
               Item(DI_RADIOBUTTON, 5, 3, 0, 3, "two"),
               Item(DI_RADIOBUTTON, 5, 4, 0, 4, "other", DIF_GROUP)};
  run.items[0].Selected = run.items[2].Selected = 1;
  run.items[0].Focus = 1;
  Script s = ProbeScript();
  Press(s, "Tab Space Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.items[0].Selected, 0);
  EXPECT_EQ(run.items[1].Selected, 1);
  EXPECT_EQ(run.items[2].Selected, 1);
}

TEST(DialogItems, SeparatorJoinsTheBoxAndTextCanBeCentred) {
  DialogRun run;
  run.items = {Item(DI_DOUBLEBOX, 3, 1, 36, 8, ""), Item(DI_TEXT, -1, 3, 0, 3, "middle"),
               Item(DI_TEXT, 0, 4, 0, 4, "", DIF_SEPARATOR)};
  Script s = ProbeScript();
  const int shot = Look(s);
  RunDialog(s, &run);
  const ScriptScreen& screen = Shot(s, shot);
  // Screen row 11 is 7 + 4. The box spans dialog columns 3 to 36, so the left joint is at 20 + 3 =
  // 23, followed by 36 - 3 - 1 = 32 line cells and the right joint.
  EXPECT_EQ(ScreenLine(screen, 11), std::string(23, ' ') + "╟" + [] {
              std::string line;
              for (int i = 0; i < 32; ++i) line += "─";
              return line;
            }() + "╢");
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(screen, "middle", &x, &y));
  EXPECT_EQ(x, 20 + (40 - 6) / 2);
}

TEST(DialogItems, UserControlShowsThePluginsCellsAndGetsRelativeClicks) {
  static HostCell cells[2 * 3];
  for (int i = 0; i < 6; ++i) cells[i] = HostCell{static_cast<uint16_t>('a' + i), static_cast<uint16_t>(0x10 + i)};
  DialogRun run;
  run.items = {Item(DI_USERCONTROL, 2, 1, 4, 2, "")};
  run.items[0].VBuf = cells;
  // The dialog covers the whole 80 x 25 console, so its coordinates equal screen coordinates.
  run.x1 = 0, run.y1 = 0, run.x2 = 79, run.y2 = 24;
  run.flags = FDLG_SMALLDIALOG | FDLG_NODRAWPANEL;
  Script s = ProbeScript();
  const int shot = Look(s);
  Click(s, 3, 2);
  RunDialog(s, &run);
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(ScreenLine(screen, 1), "  abc");
  EXPECT_EQ(ScreenLine(screen, 2), "  def");
  // Screen cell (4, 2) is column 2, row 1 of the control, so index 1 * 3 + 2 = 5 and attribute
  // 0x10 + 5.
  EXPECT_EQ(ScreenAttr(screen, 4, 2), 0x15);
  // The click at (3, 2) is reported relative to the control's corner (2, 1), as (1, 1), which the
  // harness logs as 1001.
  EXPECT_THAT(Logged(run, DN_MOUSECLICK), ElementsAre(LoggedMessage{DN_MOUSECLICK, 0, 1001}));
}

TEST(DialogItems, WheelTurnsArriveAsKeys) {
  Script s = ProbeScript();
  DialogRun run = Single(Item(DI_EDIT, 5, 3, 30, 3, ""));
  Wheel(s, 10, 10, 1);
  Wheel(s, 10, 10, -2);
  RunDialog(s, &run);
  std::vector<HostLong> keys;
  for (const LoggedMessage& m : Logged(run, DN_KEY)) keys.push_back(m.p2);
  // A turn of -2 gives two separate keys. The script holds no Esc: the last key comes from the
  // input running out, which ends the dialog.
  EXPECT_THAT(keys, ElementsAre(KEY_MSWHEEL_UP, KEY_MSWHEEL_DOWN, KEY_MSWHEEL_DOWN, KEY_ESC));
}
