// The mouse on the title, header, grid and key bar, and resizing the
// console while the cursor is on the lowest rows.
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

struct ClickCase {
  const char* what;
  const char* before;  // keys first
  int x, y;
  int kind;  // 0 click, 1 right click, 2 double click
  int record, row, field;
  bool marked;  // the cursor row shows as marked
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class Clicks : public ScreenTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, MoveTheCursor) {
  const ClickCase& c = GetParam();
  Put("t.dbf", PeopleTable(100));
  if (*c.before) Press(s, c.before);
  switch (c.kind) {
    case 0: Click(s, c.x, c.y); break;
    case 1: RightClick(s, c.x, c.y); break;
    default: DoubleClick(s, c.x, c.y); break;
  }
  const int shot = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(CursorRecordOf(screen), c.record) << ScreenText(screen);
  EXPECT_EQ(CursorRowOf(screen), c.row);
  EXPECT_EQ(FieldOf(screen), c.field);
  EXPECT_EQ(RowMarked(screen, c.row), c.marked);
}

// With /N and 100 records the first column is 5 cells; NAME 5 … 15, QTY
// 16 … 21, WHEN 22 … 30. The title ends in "1/3   1/100": the record
// count sits at x 76 … 78, the record number before the "/".
INSTANTIATE_TEST_SUITE_P(Mouse, Clicks, ::testing::Values(
    ClickCase{"a cell of another row and column", "", 18, 2 + 5, 0, 6, 5, 2, false},
    ClickCase{"left of the data columns selects the first", "Right Right", 1, 2 + 3, 0, 4, 3, 1, false},
    ClickCase{"right of the last column selects the last", "", 70, 2 + 1, 0, 2, 1, 3, false},
    ClickCase{"below the last record selects the last row", "", 8, 2 + 21, 0, 22, 21, 1, false},
    ClickCase{"right click marks the row and moves there", "", 8, 2 + 4, 1, 5, 4, 1, true},
    ClickCase{"right click on the cursor row marks it", "", 8, 2, 1, 1, 0, 1, true},
    ClickCase{"the current cell on the top row scrolls up", "PgDn PgDn PgUp", 8, 2, 0, 21, 0, 1, false},
    ClickCase{"a double click there scrolls a page", "PgDn PgDn PgUp", 8, 2, 2, 1, 0, 1, false},
    ClickCase{"the current cell on the last row scrolls down", "PgDn", 8, 2 + 21, 0, 23, 21, 1, false},
    ClickCase{"the current first-column cell elsewhere steps left", "Down Right", 17, 3, 0, 2, 1, 2, false},
    ClickCase{"the record count goes to the last record", "", 77, 0, 0, 100, 21, 1, false},
    ClickCase{"the record number goes to the first record", "PgDn PgDn", 74, 0, 0, 1, 0, 1, false},
    ClickCase{"elsewhere on the title nothing", "Down", 30, 0, 0, 2, 1, 1, false},
    ClickCase{"the right half of the header goes to the last column", "", 50, 1, 0, 1, 0, 3, false},
    ClickCase{"the left half to the first", "End", 10, 1, 0, 1, 0, 1, false}));

TEST_F(ScreenTest, KeyBarSlotsRunTheirCommands) {
  Start(100, 25);
  Put("t.dbf", PeopleTable(10));
  Click(s, 8 * 1 + 3, 24);  // slot 2: information
  const int info = Look(s);
  Press(s, "Esc");
  Click(s, 85, 24);  // right of slot 10: nothing
  const int beyond = Look(s);
  Click(s, 8 * 9 + 1, 24);  // slot 10: close
  const int closed = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, info), "Table information")) << ScreenText(Shot(s, info));
  EXPECT_TRUE(HasText(Shot(s, beyond), "1Help"));
  EXPECT_FALSE(HasText(Shot(s, beyond), "Table information"));
  EXPECT_FALSE(HasText(Shot(s, closed), "1Help")) << ScreenText(Shot(s, closed));
}

TEST_F(ScreenTest, ClickOnTheCutLastColumnScrollsItIntoView) {
  TableSpec spec;
  spec.fields = {{"A", 'C', 32}, {"B", 'C', 32}, {"C", 'C', 32}};
  spec.records.push_back(RecordBytes().CText("a", 32).CText("b", 32).CText("c", 32));
  Put("c.dbf", spec);
  Click(s, 75, 2);  // C starts at x 64 and is cut at 80
  const int shot = Look(s);
  Run("c.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(FieldOf(screen), 3) << ScreenText(screen);
  EXPECT_EQ(HeaderLine(screen).find("A "), std::string::npos) << "A left the window";
  EXPECT_EQ(ScreenChar(screen, 2 + 31 + 30, 2), 0xB3) << "C now ends on the screen";
}

struct ResizeCase {
  const char* what;
  int records;
  const char* keys;
  int width, height;
  int record, row;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.what; }

class Resizes : public ScreenTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(Resizes, CursorKeepsItsRecord) {
  const ResizeCase& c = GetParam();
  Put("t.dbf", PeopleTable(c.records));
  Press(s, c.keys);
  Resize(s, c.width, c.height);
  const int shot = Look(s);
  Press(s, "Down");
  const int after = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(screen.height, c.height);
  EXPECT_EQ(CursorRecordOf(screen), c.record) << ScreenText(screen);
  EXPECT_EQ(CursorRowOf(screen), c.row);
  EXPECT_EQ(RowNumber(screen, c.row), c.record);
  EXPECT_TRUE(HasText(screen, "1Help"));
  EXPECT_NE(KeyBarLine(screen), "") << "the key bar is on the new last line";
  EXPECT_EQ(CursorRecordOf(Shot(s, after)), c.record < c.records ? c.record + 1 : c.record);
}

INSTANTIATE_TEST_SUITE_P(Consoles, Resizes, ::testing::Values(
    ResizeCase{"shorter with the cursor on the last row", 100, "PgDn", 80, 15, 22, 11},
    ResizeCase{"shorter with the cursor above the new edge", 100, "Down Down", 80, 15, 3, 2},
    ResizeCase{"taller", 100, "PgDn", 100, 40, 22, 21},
    ResizeCase{"shorter by more rows than the table shows: the last record on the last row", 6, "Ctrl+PgDn", 80, 6, 6, 2},
    ResizeCase{"narrower", 100, "Down", 40, 25, 2, 1}));

TEST_F(ScreenTest, NarrowerConsoleKeepsTheCurrentColumnInTheWindow) {
  Put("t.dbf", PeopleTable(10));
  Press(s, "End");
  Resize(s, 25, 25);
  const int shot = Look(s);
  Run("t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(FieldOf(screen), 3) << ScreenText(screen);
  // NAME (13 cells) no longer fits beside QTY and WHEN in 25: the window
  // starts at QTY, and the current cell is WHEN's, after QTY's separator.
  EXPECT_EQ(HeaderLine(screen), "*│ QTY │ WHEN     │") << ScreenText(screen);
  EXPECT_EQ(CurrentCellX(screen), 2 + 6) << ScreenText(screen);
}

}  // namespace
