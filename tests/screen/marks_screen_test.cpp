// Marks on the browse screen: the keys that mark, unmark and invert, the
// marked count in the title, the F5 label and view, and the jumps between
// marked records. Rows are read back by their colours.
#include <string>
#include <vector>

#include "screen_read.h"
#include "screen_test.h"

namespace {

// The records of the grid rows that show as marked.
std::vector<int> MarkedRows(const ScriptScreen& s) {
  std::vector<int> records;
  // Rows outside the window are not seen, so the result is complete only while the whole table
  // fits the 22 grid rows.
  for (int row = 0; row < FilledRows(s); ++row)
    if (RowMarked(s, row)) records.push_back(RowNumber(s, row));
  return records;
}

// The marked count in the title: the number right after "Win".
int MarkedCountOf(const ScriptScreen& s) {
  const std::string title = TitleLine(s);
  const size_t at = title.find("Win");
  // The offset 3 steps over "Win". atoi skips blanks and yields 0 when no digit follows, so a
  // title without a count reads as 0, while -1 tells that "Win" itself was missing.
  return at == std::string::npos ? -1 : std::atoi(title.c_str() + at + 3);
}

// Slot 5 starts at cell 8 * 4 = 32 with a blank, so its digit is at 33, followed by six label
// cells. A key bar shorter than 33 characters would make substr throw.
std::string F5Label(const ScriptScreen& s) { return KeyBarLine(s).substr(33, 7); }

struct MarkCase {
  const char* what;
  const char* keys;
  std::vector<int> marked;  // marked records among 1 … 10 (all on the screen)
  int cursor;               // record under the cursor afterwards
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }

class MarkKeys : public ScreenTest, public ::testing::WithParamInterface<MarkCase> {};

// Checks one state in four places: row colours, the count in the title, the cursor and the F5
// label. A counter that drifts from the marks themselves fails here even if the rows look right.
TEST_P(MarkKeys, MarkedRowsCountAndCursor) {
  const MarkCase& c = GetParam();
  Put("t.dbf", PeopleTable(10));
  Press(s, c.keys);
  const int shot = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(MarkedRows(screen), c.marked) << ScreenText(screen);
  EXPECT_EQ(MarkedCountOf(screen), static_cast<int>(c.marked.size()));
  EXPECT_EQ(CursorRecordOf(screen), c.cursor);
  EXPECT_EQ(F5Label(screen), c.marked.empty() ? "5      " : "5Marked");
}

// Space toggles and then steps down: in "Space Up Space" record 1 is marked, the cursor goes to 2
// and back to 1, and the second Space unmarks 1 and ends on 2. Shift with an arrow sets the mark
// instead of toggling it, so "Space Up Shift+Down" leaves record 1 marked.
INSTANTIATE_TEST_SUITE_P(Keys, MarkKeys, ::testing::Values(
    MarkCase{"space marks and moves down", "Space Space", {1, 2}, 3},
    MarkCase{"insert does the same", "Ins Down Ins", {1, 3}, 4},
    MarkCase{"space again unmarks", "Space Up Space", {}, 2},
    MarkCase{"shift+down marks and moves", "Shift+Down Shift+Down", {1, 2}, 3},
    MarkCase{"shift+up marks and moves up", "Ctrl+PgDn Shift+Up Shift+Up", {9, 10}, 8},
    MarkCase{"shift+down on a marked record keeps it marked", "Space Up Shift+Down", {1}, 2},
    MarkCase{"gray plus marks all", "Gray+", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
    MarkCase{"gray minus unmarks all", "Gray+ Gray-", {}, 1},
    MarkCase{"gray star inverts", "Space Space Gray*", {3, 4, 5, 6, 7, 8, 9, 10}, 3},
    MarkCase{"the last record marked with space stays under the cursor", "Ctrl+PgDn Space", {10}, 10}));

TEST_F(ScreenTest, CtrlUpAndDownJumpBetweenMarkedRecords) {
  // With 100 records and 22 grid rows, record 60 is out of sight from the top of the table, so a
  // jump to it has to move the window.
  Put("t.dbf", PeopleTable(100));
  // Marks on 2, 5 and 60 (60 is below the window).
  Press(s, "Down Space Down Down Space Alt+F8");
  Type(s, "60");
  // Enter closes the go-to dialog before Space marks record 60. Ctrl+PgUp then returns to record
  // 1, ahead of the marks, so that the first jump finds 2.
  Press(s, "Enter Space Ctrl+PgUp Ctrl+Down");
  const int first = Look(s);
  Press(s, "Ctrl+Down");
  const int second = Look(s);
  Press(s, "Ctrl+Down");
  const int beyond = Look(s);
  Press(s, "Ctrl+Down");
  const int last = Look(s);
  Press(s, "Ctrl+Up");
  const int back = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, first)), 2);
  EXPECT_EQ(CursorRecordOf(Shot(s, second)), 5);
  EXPECT_EQ(CursorRecordOf(Shot(s, beyond)), 60);
  EXPECT_EQ(CursorRowOf(Shot(s, beyond)), 0) << "a record below the window comes to the top";
  // Comparing the whole screen text shows that neither the cursor nor the window moved, which the
  // record number alone would not prove.
  EXPECT_EQ(ScreenText(Shot(s, last)), ScreenText(Shot(s, beyond))) << "no marked record after the last";
  EXPECT_EQ(CursorRecordOf(Shot(s, back)), 5);
  EXPECT_EQ(CursorRowOf(Shot(s, back)), 0);
}

TEST_F(ScreenTest, MarkedOnlyViewSpaceUnmarksWithoutMovingAndTheLastMarkLeavesTheView) {
  Put("t.dbf", PeopleTable(10));
  Press(s, "F5");
  const int noMarks = Look(s);
  // Marks 2 and 4 and leaves the cursor on 5, an unmarked record, before F5 switches the view. The
  // next Space then acts on record 2, the top row of the view.
  Press(s, "Down Space Down Space F5");
  const int view = Look(s);
  Press(s, "Space");
  const int dropped = Look(s);
  Press(s, "Ins");
  const int empty = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(FilledRows(Shot(s, noMarks)), 10) << "F5 without marks does nothing";
  const ScriptScreen& v = Shot(s, view);
  EXPECT_EQ(FilledRows(v), 2) << ScreenText(v);
  EXPECT_EQ(F5Label(v), "5All   ");
  const ScriptScreen& d = Shot(s, dropped);
  EXPECT_EQ(FilledRows(d), 1) << ScreenText(d);
  EXPECT_EQ(RowNumber(d, 0), 4) << "the unmarked top record leaves the window";
  EXPECT_EQ(MarkedCountOf(d), 1);
  const ScriptScreen& e = Shot(s, empty);
  // Row 0 would show record 4 in the marked view as well; record 5 in row 1 is what proves that
  // unmarked records are back.
  EXPECT_EQ(RowNumber(e, 1), 5) << "no mark left: all records again, from the same top";
  EXPECT_EQ(F5Label(e), "5      ");
  EXPECT_EQ(MarkedCountOf(e), 0);
}

TEST_F(ScreenTest, CtrlGrayStarMarksDeletedRecordsFromTheCursorOn) {
  // An empty people table supplies the field layout; the loop adds its own records because some of
  // them need the deletion flag.
  TableSpec spec = PeopleTable(0);
  for (int i = 1; i <= 40; ++i) {
    RecordBytes r;
    // Flags 3, 10, 20, 30 and 40. From the cursor on record 4 that leaves four to mark, the count
    // expected below.
    if (i % 10 == 0 || i == 3) r.Deleted();
    // The pieces must follow the field widths of the table: 12 for NAME, 5 for QTY and 8 for WHEN.
    spec.records.push_back(r.CText("n" + std::to_string(i), 12).Text("    1", 5).Text("20240101", 8));
  }
  Put("d.dbf", spec);
  Press(s, "Down Down Down Ctrl+Gray*");
  const int shot = Look(s);
  Run("/N d.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  // Record 3 lies before the cursor (record 4) and stays unmarked; the
  // window is placed on the first marked record it shows.
  EXPECT_EQ(MarkedCountOf(screen), 4) << ScreenText(screen);
  EXPECT_EQ(RowNumber(screen, 0), 10);
  EXPECT_EQ(CursorRowOf(screen), 0);
  EXPECT_TRUE(RowMarked(screen, 0));
  // Row 1 is record 11, which is not deleted: the window still shows unmarked records, so this is
  // not the marked-only view.
  EXPECT_FALSE(RowMarked(screen, 1));
  EXPECT_NE(GridLine(screen, 0).find("10*│"), std::string::npos) << "the deletion mark";
}

TEST_F(ScreenTest, CtrlGrayStarWithoutDeletedRecordsKeepsShowingRecords) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Ctrl+Gray*");
  const int shot = Look(s);
  Run("/N t.dbf");
  // With nothing marked there is no record to place the window on; it must stay at record 1 and
  // keep its 22 rows filled.
  EXPECT_EQ(RowNumber(Shot(s, shot), 0), 1) << ScreenText(Shot(s, shot));
  EXPECT_EQ(FilledRows(Shot(s, shot)), 22);
}

}  // namespace
