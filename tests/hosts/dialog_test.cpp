// The dialog manager's default behaviour and its messages: focus order,
// Enter and the default button, Esc through DN_CLOSE, DN_KEY before the
// dialog's own handling, DN_BTNCLICK, mouse clicks, DM_* messages, console
// resizes, and the item array written back when the dialog ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/hosts/dialog_harness.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The form most tests use: box, label, edit (focused), check box, disabled
// edit, hidden button, OK (default) and Cancel. 40 x 10, centred: the
// dialog's top-left cell is (20, 7) on the 80 x 25 console.
enum { kBox, kLabel, kEdit, kCheck, kDisabled, kHidden, kOk, kCancel };

// The items must stay in the order of the enum above, because tests use its values both as indexes
// into items and as expected answers.
DialogRun Form() {
  DialogRun run;
  run.items = {
      Item(DI_DOUBLEBOX, 3, 1, 36, 8, "Form"),
      Item(DI_TEXT, 5, 2, 0, 2, "&Name"),
      Item(DI_EDIT, 5, 3, 30, 3, "start"),
      Item(DI_CHECKBOX, 5, 4, 0, 4, "&Check"),
      Item(DI_EDIT, 5, 5, 30, 5, "off", DIF_DISABLE),
      Item(DI_BUTTON, 5, 6, 0, 6, "Hidden", DIF_HIDDEN),
      Item(DI_BUTTON, 0, 7, 0, 7, "OK", DIF_CENTERGROUP),
      Item(DI_BUTTON, 0, 7, 0, 7, "Cancel", DIF_CENTERGROUP),
  };
  run.items[kEdit].Focus = 1;
  run.items[kOk].DefaultButton = 1;
  return run;
}

// At namespace scope, so that a hook can take its address without a capture.
const HostCoord kNoMove{0, 0};

// Lists the items that gained focus, in order. The item focused when the dialog opens is not among
// them, so the list starts with the first move.
std::vector<int> FocusOrder(const DialogRun& run) {
  std::vector<int> ids;
  for (const LoggedMessage& m : Logged(run, DN_GOTFOCUS)) ids.push_back(m.p1);
  return ids;
}

}  // namespace

TEST(Dialog, TabAndShiftTabSkipTextDisabledAndHiddenItemsAndWrap) {
  Script s = ProbeScript();
  DialogRun run = Form();
  Press(s, "Tab Tab Tab Tab Shift+Tab Down Up Esc");
  RunDialog(s, &run);
  // The first Tab goes to the check box. The second passes over the disabled edit and the hidden
  // button to OK, and the fourth wraps from Cancel past the box and label to the edit. Shift+Tab
  // wraps back to Cancel, Down moves forward to the edit like Tab, and Up returns to Cancel.
  EXPECT_THAT(FocusOrder(run), ElementsAre(kCheck, kOk, kCancel, kEdit, kCancel, kEdit, kCancel));
  EXPECT_EQ(run.answer, -1);
}

TEST(Dialog, EnterOnAnEditPressesTheDefaultButtonAndTheItemsComeBack) {
  Script s = ProbeScript();
  DialogRun run = Form();
  Type(s, "Smith");  // the unchanged initial text is replaced by typing
  // Space turns the check box on. End is needed after coming back to the edit, so that the "!" is
  // appended rather than replacing "Smith".
  Press(s, "Tab Space Shift+Tab End");
  Type(s, "!");
  Press(s, "Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, kOk);
  EXPECT_STREQ(run.items[kEdit].Data, "Smith!");
  EXPECT_EQ(run.items[kCheck].Selected, 1);
  // Enter presses the default button without moving the focus to it, so the edit is still the
  // focused item in the returned array.
  EXPECT_EQ(run.items[kEdit].Focus, 1);
  // For the check box p2 is its new state, 1; for the button it is 0.
  EXPECT_THAT(Logged(run, DN_BTNCLICK), ElementsAre(LoggedMessage{DN_BTNCLICK, kCheck, 1},
                                                    LoggedMessage{DN_BTNCLICK, kOk, 0}));
}

TEST(Dialog, EnterOnAFocusedButtonPressesThatButton) {
  Script s = ProbeScript();
  DialogRun run = Form();
  // Shift+Tab wraps from the edit to Cancel, the last item. Enter must then press Cancel although
  // OK is the default button.
  Press(s, "Shift+Tab Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, kCancel);
  EXPECT_STREQ(run.items[kEdit].Data, "start");
}

TEST(Dialog, ButtonClickAnsweredTrueKeepsTheDialogOpen) {
  Script s = ProbeScript();
  DialogRun run = Form();
  run.hook = [](HANDLE, int msg, int p1, HostLong, HostLong* answer) {
    if (msg != DN_BTNCLICK || p1 != kOk) return false;
    *answer = 1;
    return true;
  };
  // Both Enters press OK and are answered true, so each is logged and neither closes the dialog;
  // Esc then ends it with -1.
  Press(s, "Enter Enter Esc");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, -1);
  EXPECT_EQ(Logged(run, DN_BTNCLICK).size(), 2u);
}

TEST(Dialog, EscSendsCloseWithMinusOneAndARefusedCloseKeepsItOpen) {
  Script s = ProbeScript();
  DialogRun run = Form();
  run.hook = [](HANDLE, int msg, int, HostLong, HostLong* answer) {
    static int closes = 0;
    // The counter moves only on DN_CLOSE, because the message is tested first. The first close is
    // refused, and the second falls through to DefDlgProc, which lets the dialog end.
    if (msg != DN_CLOSE || ++closes > 1) return false;
    *answer = 0;  // refuse the first close
    return true;
  };
  const int open = Look(s);
  Press(s, "Esc");
  const int stillOpen = Look(s);
  // F10 asks to close just as Esc does, so both show up as DN_CLOSE with -1.
  Press(s, "F10");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, -1);
  EXPECT_THAT(Logged(run, DN_CLOSE), ElementsAre(LoggedMessage{DN_CLOSE, -1, 0},
                                                 LoggedMessage{DN_CLOSE, -1, 0}));
  EXPECT_THAT(ScreenText(Shot(s, open)), HasSubstr("Form"));
  EXPECT_THAT(ScreenText(Shot(s, stillOpen)), HasSubstr("Form"));
}

TEST(Dialog, KeyGoesToTheProcedureFirstAndTrueConsumesIt) {
  Script s = ProbeScript();
  DialogRun run = Form();
  run.hook = [](HANDLE, int msg, int, HostLong p2, HostLong* answer) {
    *answer = 1;
    return msg == DN_KEY && p2 == 'x';  // eat every 'x'
  };
  Type(s, "axb");
  Press(s, "Ctrl+PgDn Enter");
  RunDialog(s, &run);
  EXPECT_STREQ(run.items[kEdit].Data, "ab");
  const std::vector<LoggedMessage> keys = Logged(run, DN_KEY);
  // The five are a, x, b, Ctrl+PgDn and Enter. The eaten "x" is counted too, since the procedure
  // logs a message before it asks the hook.
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (LoggedMessage{DN_KEY, kEdit, 'a'}));
  EXPECT_EQ(keys[3], (LoggedMessage{DN_KEY, kEdit, KEY_CTRL | KEY_PGDN}));
}

TEST(Dialog, InitDialogGetsTheFocusAndTheParameterAndUserMessagesReachTheProcedure) {
  Script s = ProbeScript();
  DialogRun run = Form();
  static HostLong data;
  run.hook = [](HANDLE dlg, int msg, int, HostLong p2, HostLong* answer) {
    if (msg != DN_KEY || p2 != KEY_F2) return false;
    // The pointer is set only while the dialog runs, which holds inside a hook.
    const PluginStartupInfo& info = *CurrentRun().info;
    info.SendDlgMessage(dlg, DM_USER + 1, 5, 0);  // what a key-bar click sends
    // Returns the parameter given to DialogEx, the same 77 that RunDialog passes and DN_INITDIALOG
    // receives.
    data = info.SendDlgMessage(dlg, DM_GETDLGDATA, 0, 0);
    info.SendDlgMessage(dlg, DM_CLOSE, -1, 0);    // -1: the focused item
    *answer = 1;
    return true;
  };
  Press(s, "F2");
  RunDialog(s, &run);
  EXPECT_THAT(Logged(run, DN_INITDIALOG), ElementsAre(LoggedMessage{DN_INITDIALOG, kEdit, 77}));
  EXPECT_THAT(Logged(run, DM_USER + 1), ElementsAre(LoggedMessage{DM_USER + 1, 5, 0}));
  EXPECT_EQ(data, 77);
  // Closing with -1 yields the index of the focused item, here the edit, and not the -1 that a
  // cancelled dialog answers.
  EXPECT_EQ(run.answer, kEdit);
}

TEST(Dialog, DrawsTheFormWithCentredButtonsDimmedDisabledItemsAndNoHiddenOnes) {
  Script s = ProbeScript();
  DialogRun run = Form();
  const int shot = Look(s);
  RunDialog(s, &run);
  const ScriptScreen& screen = Shot(s, shot);
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(screen, " Form ", &x, &y));  // the title centred on the frame
  // The box starts at screen column 20 + 3 = 23 and is 34 wide. The title with its two blanks
  // takes 6, so it begins at 37.
  EXPECT_EQ(x, 23 + (34 - 6) / 2);
  EXPECT_EQ(y, 8);
  ASSERT_TRUE(ScreenFind(screen, "[ OK ] [ Cancel ]", &x, &y));  // the group centred
  // The two buttons and the blank between them take 6 + 1 + 10 = 17 columns, so the group begins
  // at 20 + 11 = 31.
  EXPECT_EQ(x, 20 + (40 - 17) / 2);
  EXPECT_EQ(y, 14);
  EXPECT_THAT(ScreenText(screen), Not(HasSubstr("Hidden")));
  EXPECT_EQ(ScreenAttrOf(screen, "off"), 0x78);        // disabled: dimmed
  EXPECT_EQ(ScreenAttrOf(screen, "start"), 0x38);      // the focused, unchanged edit
  EXPECT_EQ(ScreenAttrOf(screen, "Form"), 0x70);
  // The body covers columns 20 to 59 from row 7 on, so column 60 lies just outside it, one row
  // below its top.
  EXPECT_EQ(ScreenAttr(screen, 60, 8), 0x08);          // the shadow right of the body
  EXPECT_TRUE(screen.cursorVisible);
  EXPECT_EQ(screen.cursorX, 25 + 5);                    // after "start"
}

TEST(Dialog, ClicksFocusAndPressItemsAndAClickOutsideCancels) {
  Script s = ProbeScript();
  DialogRun run = Form();
  Click(s, 25, 11);  // the check box: focus and toggle
  // The button group starts at column 31, so OK covers 31 to 36 and Cancel 38 to 47.
  Click(s, 40, 14);  // the Cancel button
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, kCancel);
  EXPECT_EQ(run.items[kCheck].Selected, 1);
  // The first click is logged in screen coordinates, unlike one on a user control, which is
  // relative to the control.
  EXPECT_THAT(Logged(run, DN_MOUSECLICK)[0], (LoggedMessage{DN_MOUSECLICK, kCheck, 25011}));

  Script outside = ProbeScript();
  DialogRun other = Form();
  Click(outside, 0, 0);
  RunDialog(outside, &other);
  EXPECT_EQ(other.answer, -1);
  EXPECT_THAT(Logged(other, DN_MOUSECLICK)[0].p1, -1);
}

TEST(Dialog, ClickOutsideActsAsEscOrEnterKeysAndOneOnTheBodyDoesNothing) {
  // The form's body spans (20, 7)-(59, 16); its box starts at (23, 8).
  struct Case {
    const char* name;
    int x, y;
    bool right;
    bool procedureEatsEsc;
    int answer;           // an Enter follows the click
    int mouseClicks;      // DN_MOUSECLICK sent
    int escKeys;          // DN_KEY with KEY_ESC
  };
  // The Enter that follows shows whether the click closed the dialog: if it is still open, Enter
  // presses OK. A left click outside acts as Esc and gives -1, while a right click outside acts as
  // Enter and gives OK with no Esc key. At (21, 10) the click is inside the body but left of the
  // box, so nothing is sent. In the last case the hook eats the Esc, which is still logged, and
  // the dialog lives on until Enter.
  const Case cases[] = {
      {"left outside", 0, 0, false, false, -1, 1, 1},
      {"right outside", 0, 0, true, false, kOk, 1, 0},
      {"left on the body beside the box", 21, 10, false, false, kOk, 0, 0},
      {"left outside, Esc taken in DN_KEY", 70, 20, false, true, kOk, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = ProbeScript();
    DialogRun run = Form();
    if (c.procedureEatsEsc) {
      run.hook = [](HANDLE, int msg, int, HostLong p2, HostLong* answer) {
        *answer = 1;
        return msg == DN_KEY && p2 == KEY_ESC;
      };
    }
    if (c.right) RightClick(s, c.x, c.y);
    else Click(s, c.x, c.y);
    Press(s, "Enter");
    RunDialog(s, &run);
    EXPECT_EQ(run.answer, c.answer);
    const std::vector<LoggedMessage> clicks = Logged(run, DN_MOUSECLICK);
    // The count must match before clicks[0] is looked at; the body case expects no click at all.
    ASSERT_EQ(static_cast<int>(clicks.size()), c.mouseClicks);
    if (!clicks.empty()) {
      EXPECT_EQ(clicks[0], (LoggedMessage{DN_MOUSECLICK, -1, c.x * 1000 + c.y}));
    }
    int escKeys = 0;
    for (const LoggedMessage& m : Logged(run, DN_KEY)) escKeys += m.p2 == KEY_ESC;
    EXPECT_EQ(escKeys, c.escKeys);
  }
}

TEST(Dialog, ResizeSendsTheNewSizeThenRecentres) {
  Script s = ProbeScript();
  DialogRun run = Form();
  Resize(s, 100, 31);
  const int shot = Look(s);
  RunDialog(s, &run);
  // The new size is logged as 100 * 1000 + 31.
  EXPECT_THAT(Logged(run, DN_RESIZECONSOLE), ElementsAre(LoggedMessage{DN_RESIZECONSOLE, 0, 100031}));
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(screen.width, 100);
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(screen, "╔═", &x, &y));
  EXPECT_EQ(x, 30 + 3);  // (100 - 40) / 2 plus the box's offset
  EXPECT_EQ(y, 10 + 1);  // (31 - 10) / 2 plus the box's offset
}

TEST(Dialog, ADialogResizedInItsResizeHandlerIsCentredAtItsNewSize) {
  Script s = ProbeScript();
  DialogRun run = Form();
  static HostLong rect;
  run.hook = [](HANDLE dlg, int msg, int, HostLong p2, HostLong*) {
    const PluginStartupInfo& info = *CurrentRun().info;
    if (msg == DN_RESIZECONSOLE) {  // fill the new console, as a full-screen dialog does
      // Copied because p2 points to a const size, while the message is given the address of a
      // local one.
      HostCoord size = *reinterpret_cast<const HostCoord*>(p2);
      info.SendDlgMessage(dlg, DM_RESIZEDIALOG, 0, reinterpret_cast<HostLong>(&size));
    } else if (msg == DN_KEY && p2 == KEY_F3) {
      // With 0 as its first parameter the move is relative, so moving by (0, 0) changes nothing
      // and just returns the top-left corner.
      rect = info.SendDlgMessage(dlg, DM_MOVEDIALOG, 0, reinterpret_cast<HostLong>(&kNoMove));
    }
    // Never consumes a message, so the default handling still follows the hook's own resize.
    return false;
  };
  Resize(s, 100, 31);
  Press(s, "F3");
  RunDialog(s, &run);
  // Centred at its old 40 x 10 size, the dialog would sit at (30, 10) instead, and the result
  // would not be 0.
  EXPECT_EQ(rect, 0);  // top-left (0, 0): re-centred after the handler's resize
}

TEST(Dialog, MoveResizeAndItemMessagesChangeTheDialog) {
  Script s = ProbeScript();
  DialogRun run = Form();
  static FarDialogItem fetched;
  run.hook = [](HANDLE dlg, int msg, int, HostLong p2, HostLong* answer) {
    if (msg != DN_KEY || p2 != KEY_F3) return false;
    const PluginStartupInfo& info = *CurrentRun().info;
    HostCoord to{0, 0};
    // A first parameter of 1 makes the position absolute, so the dialog's corner goes to the
    // screen's corner.
    info.SendDlgMessage(dlg, DM_MOVEDIALOG, 1, reinterpret_cast<HostLong>(&to));
    HostCoord size{50, 12};
    info.SendDlgMessage(dlg, DM_RESIZEDIALOG, 0, reinterpret_cast<HostLong>(&size));
    info.SendDlgMessage(dlg, DM_GETDLGITEM, kLabel, reinterpret_cast<HostLong>(&fetched));
    // Renames a copy, so that fetched still holds the text as it was read, "&Name", for the check
    // below.
    FarDialogItem label = fetched;
    std::strcpy(label.Data, "Renamed");
    info.SendDlgMessage(dlg, DM_SETDLGITEM, kLabel, reinterpret_cast<HostLong>(&label));
    info.SendDlgMessage(dlg, DM_REDRAW, 0, 0);
    *answer = 1;
    return true;
  };
  Press(s, "F3");
  const int shot = Look(s);
  RunDialog(s, &run);
  EXPECT_STREQ(fetched.Data, "&Name");
  EXPECT_EQ(run.items[kLabel].Data, std::string("Renamed"));
  const ScriptScreen& screen = Shot(s, shot);
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(screen, "Renamed", &x, &y));
  // With the dialog at (0, 0), the label's own position (5, 2) is also its place on the screen.
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(ScreenAttr(screen, 51, 3), 0x08);  // the shadow of the 50-wide dialog
}

TEST(Dialog, SmallDialogWithoutPanelDrawsOnlyItsItemsOverTheScreen) {
  Script s = ProbeScript();
  DialogRun run;
  run.items = {Item(DI_EDIT, 0, 0, 9, 0, "cell")};
  // The edit is the only item, so it has index 0, and Enter on it closes the dialog with answer 0.
  run.items[0].Focus = run.items[0].DefaultButton = 1;
  run.x1 = 10, run.y1 = 5, run.x2 = 19, run.y2 = 5;
  run.flags = FDLG_SMALLDIALOG | FDLG_NODRAWPANEL;
  run.hook = [](HANDLE, int msg, int, HostLong, HostLong* answer) {
    *answer = 0x78005B;  // what the in-place editor answers
    // Only the item colour request is answered by the hook. The low byte of the answer, 0x5B, is
    // the attribute expected on the text below.
    return msg == DN_CTLCOLORDLGITEM;
  };
  // Moves the cursor to the end first; typing into the untouched edit would replace "cell".
  Press(s, "End");
  Type(s, "!");
  const int shot = Look(s);
  Press(s, "Enter");
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, 0);
  EXPECT_STREQ(run.items[0].Data, "cell!");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(ScreenLine(screen, 5), "          cell!");
  EXPECT_EQ(ScreenAttr(screen, 10, 5), 0x5B);
  EXPECT_EQ(ScreenAttr(screen, 9, 5), 0x07);  // the screen beside it is untouched
  EXPECT_EQ(ScreenAttr(screen, 20, 6), 0x07);  // and has no shadow
}

TEST(Dialog, F1ShowsTheHelpTopicTheProcedureAnswers) {
  Script s = ProbeScript();
  DialogRun run = Form();
  run.help = "Keys";
  Press(s, "F1");
  const int help = Look(s);
  // This Esc closes only the help window. The next snapshot must show the form again, still open.
  Press(s, "Esc");
  const int back = Look(s);
  RunDialog(s, &run);
  EXPECT_THAT(ScreenText(Shot(s, help)), HasSubstr("closes the window"));
  EXPECT_THAT(ScreenText(Shot(s, back)), HasSubstr("Form"));
  EXPECT_THAT(ScreenText(Shot(s, back)), Not(HasSubstr("closes the window")));
}

TEST(Dialog, WhenTheInputRunsOutEvenARefusingDialogEnds) {
  Script s = ProbeScript();
  DialogRun run = Form();
  run.hook = [](HANDLE, int msg, int, HostLong, HostLong* answer) {
    *answer = 0;
    return msg == DN_CLOSE;  // never agrees to close
  };
  // The script holds no input and the hook refuses each DN_CLOSE. The dialog must still end with
  // -1, or a scenario with such a hook would never return.
  RunDialog(s, &run);
  EXPECT_EQ(run.answer, -1);
}
