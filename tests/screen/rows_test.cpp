// Row movement on the browse screen: keys, pages, the ends of the table, the
// wheel, Tab across rows, the go-to dialog and the marked-only view. Each
// case starts the table afresh, presses its keys and reads the cursor's
// record and row back from the screen (25 lines: 22 grid rows, pages of 21).
#include "screen_read.h"
#include "screen_test.h"

namespace {

// Alt+F8, the number, Enter.
void GoToRecordKeys(Script& s, const char* number) {
  // Opening the dialog, typing and confirming are separate steps because Type sends literal text
  // while Press takes key names. The cursor must be on the browse screen when this is called.
  Press(s, "Alt+F8");
  Type(s, number);
  Press(s, "Enter");
}

struct MoveCase {
  const char* what;
  int records;
  const char* keys;
  int record;  // record under the cursor afterwards
  int row;     // grid row of the cursor afterwards
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class RowMoves : public ScreenTest, public ::testing::WithParamInterface<MoveCase> {};

// Reads the cursor's record from the title and its row from the colours, then checks that the
// number printed in that row agrees. /N is needed for the last check, since rows carry no numbers
// without it.
TEST_P(RowMoves, CursorEndsOnRecordAndRow) {
  const MoveCase& c = GetParam();
  Put("t.dbf", PeopleTable(c.records));
  Press(s, c.keys);
  const int shot = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(CursorRecordOf(screen), c.record) << ScreenText(screen);
  EXPECT_EQ(CursorRowOf(screen), c.row) << ScreenText(screen);
  EXPECT_EQ(RowNumber(screen, c.row), c.record) << "the row shows the record the title names";
}

// A page is 21 rows, one less than the grid. In 100 records PgDn goes from 1 to 22 on row 21, and
// a second one scrolls to 43 on the same row. In 30 records the second stops at 30, with record 9
// on top. "PgDn Down Down PgUp" scrolls the top to 3 and then moves only the cursor there.
INSTANTIATE_TEST_SUITE_P(Keys, RowMoves, ::testing::Values(
    MoveCase{"down one row", 30, "Down", 2, 1},
    MoveCase{"up at the first record stays", 30, "Up", 1, 0},
    MoveCase{"down stops at the last record of a short table", 5, "Down Down Down Down Down Down", 5, 4},
    MoveCase{"page down in a short table goes to its last row", 5, "PgDn", 5, 4},
    MoveCase{"page down twice in a short table stays", 5, "PgDn PgDn", 5, 4},
    MoveCase{"last record of a short table", 5, "Ctrl+PgDn", 5, 4},
    MoveCase{"page down moves a page less one row", 100, "PgDn", 22, 21},
    MoveCase{"second page down scrolls with the cursor on its row", 100, "PgDn PgDn", 43, 21},
    MoveCase{"page down near the end stops at the last record", 30, "PgDn PgDn", 30, 21},
    MoveCase{"page down at the end does nothing more", 30, "PgDn PgDn PgDn", 30, 21},
    MoveCase{"page up first goes to the top row", 100, "PgDn Down Down PgUp", 3, 0},
    MoveCase{"page up from top record 3 stops at record 1", 100, "PgDn Down Down PgUp PgUp", 1, 0},
    MoveCase{"last record of a long table on the last row", 100, "Ctrl+PgDn", 100, 21},
    MoveCase{"first record again", 100, "Ctrl+PgDn Ctrl+PgUp", 1, 0},
    MoveCase{"Ctrl+End and Ctrl+Home", 100, "Ctrl+End Up Ctrl+Home", 1, 0},
    MoveCase{"wheel down moves a quarter screen", 100, "MsWheelDown", 7, 6},
    MoveCase{"wheel up back", 100, "MsWheelDown MsWheelUp", 1, 0},
    MoveCase{"Tab goes to the next record after the last column", 30, "Tab Tab Tab", 2, 1},
    MoveCase{"Shift+Tab goes to the previous record's last column", 30, "Down Shift+Tab", 1, 0},
    MoveCase{"Tab on the last column of the last record stays", 5, "Ctrl+End Tab", 5, 4}));

TEST_F(ScreenTest, TabWrapsToTheFirstColumnAndShiftTabToTheLast) {
  Put("t.dbf", PeopleTable(30));
  // The table has three columns, so the third Tab leaves WHEN and lands on NAME of record 2.
  // Shift+Tab then has to undo both the column and the record.
  Press(s, "Tab Tab Tab");
  const int wrapped = Look(s);
  Press(s, "Shift+Tab");
  const int back = Look(s);
  Run("t.dbf");
  EXPECT_EQ(FieldOf(Shot(s, wrapped)), 1);
  EXPECT_EQ(FieldOf(Shot(s, back)), 3);
  EXPECT_EQ(CursorRecordOf(Shot(s, back)), 1);
}

// The go-to dialog (Alt+F8): typed text, then the record under the cursor.
struct GoToCase {
  const char* what;
  const char* before;  // keys before the dialog
  const char* typed;
  int record;
  int row;
};

void PrintTo(const GoToCase& c, std::ostream* os) { *os << c.what; }

class GoTo : public ScreenTest, public ::testing::WithParamInterface<GoToCase> {};

// Takes one screen with the dialog open and one after Enter, so a case shows both that the dialog
// came up and where the typed text led.
TEST_P(GoTo, MovesToTheTypedRecord) {
  const GoToCase& c = GetParam();
  Put("t.dbf", PeopleTable(30));
  if (*c.before) Press(s, c.before);
  Press(s, "Alt+F8");
  const int dialog = Look(s);
  Type(s, c.typed);
  Press(s, "Enter");
  const int shot = Look(s);
  Run("/N t.dbf");
  // Needed for the cases where nothing should happen: if the dialog had not opened, the cursor
  // would also stay in place and the checks below would pass.
  EXPECT_TRUE(HasText(Shot(s, dialog), "Go to record:")) << ScreenText(Shot(s, dialog));
  EXPECT_EQ(CursorRecordOf(Shot(s, shot)), c.record) << ScreenText(Shot(s, shot));
  EXPECT_EQ(CursorRowOf(Shot(s, shot)), c.row);
}

// A signed number counts from the cursor and stops at the ends of the table: +5 from record 28 of
// 30 gives 30. A plain number outside the table is ignored instead, as 31 is. For 25 the window is
// kept full, so its top is 9 and the cursor is on row 25 - 9 = 16.
INSTANTIATE_TEST_SUITE_P(Texts, GoTo, ::testing::Values(
    GoToCase{"a record on the screen", "", "10", 10, 9},
    GoToCase{"a record below the window near the end: the window is filled", "", "25", 25, 16},
    GoToCase{"plus beyond the end stops at the last record", "Ctrl+PgDn Up Up", "+5", 30, 21},
    GoToCase{"minus beyond the start stops at record 1", "Down Down Down", "-1000", 1, 0},
    GoToCase{"plus from the cursor record", "Down", "+3", 5, 4},
    GoToCase{"a plain 0 does nothing", "Down", "0", 2, 1},
    GoToCase{"a number beyond the end does nothing", "Down", "31", 2, 1}));

TEST_F(ScreenTest, MarkedOnlyViewMovesOverMarkedRecordsOnly) {
  Put("t.dbf", PeopleTable(60));
  // Mark records 3, 10 and 40 (Space marks and moves down).
  Press(s, "Down Down Space");
  GoToRecordKeys(s, "10");
  Press(s, "Space");
  GoToRecordKeys(s, "40");
  // Space marks 40, Ctrl+PgUp goes back to record 1, and F5 then narrows the view to 3, 10 and 40.
  Press(s, "Space Ctrl+PgUp F5");
  const int view = Look(s);
  Press(s, "Ctrl+PgDn");
  const int last = Look(s);
  // From 40 the step up must skip the thirty-odd unmarked records between and land on 10.
  Press(s, "Up");
  const int up = Look(s);
  // Inside the view Ctrl+PgUp goes to the first marked record, 3. The second F5 brings back the
  // unmarked records, with 3 still on top.
  Press(s, "Ctrl+PgUp F5");
  const int all = Look(s);
  // The window now shows 3 … 24, so going to 30 has to move it before F5 narrows the view again.
  GoToRecordKeys(s, "30");
  Press(s, "F5");
  const int placed = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& v = Shot(s, view);
  EXPECT_EQ(FilledRows(v), 3) << ScreenText(v);
  EXPECT_EQ(RowNumber(v, 0), 3);
  EXPECT_EQ(RowNumber(v, 1), 10);
  EXPECT_EQ(RowNumber(v, 2), 40);
  EXPECT_EQ(CursorRecordOf(Shot(s, last)), 40);
  EXPECT_EQ(CursorRowOf(Shot(s, last)), 2) << "three marked records: no scrolling";
  EXPECT_EQ(CursorRecordOf(Shot(s, up)), 10);
  EXPECT_EQ(FilledRows(Shot(s, all)), 22);
  EXPECT_EQ(RowNumber(Shot(s, all), 0), 3) << "the window starts at the first marked record shown";
  // From a window without marked records the view starts at the first one.
  EXPECT_EQ(RowNumber(Shot(s, placed), 0), 3) << ScreenText(Shot(s, placed));
  // The view shows the three marks together, although 3 and 10 lie before the cursor's record 30.
  EXPECT_EQ(FilledRows(Shot(s, placed)), 3);
}

TEST_F(ScreenTest, GoToAnUnmarkedRecordLeavesTheMarkedOnlyView) {
  Put("t.dbf", PeopleTable(60));
  // Marks records 1 and 2 and switches to the marked-only view, in which record 30 has no row to
  // stand on.
  Press(s, "Space Space F5");
  GoToRecordKeys(s, "30");
  const int shot = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  // With 60 records the window can start as late as 39 and still be full, so 30 may stand on the
  // top row.
  EXPECT_EQ(RowNumber(screen, 0), 30) << ScreenText(screen);
  EXPECT_EQ(RowNumber(screen, 1), 31) << "all records are shown again";
  EXPECT_EQ(CursorRowOf(screen), 0);
}

}  // namespace
