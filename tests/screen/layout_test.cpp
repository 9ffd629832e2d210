// The screen's layout as the user sees it: the title line, the header with
// its fixed first column, the grid and the key bar, for tables with and
// without record numbers, on narrow and wide consoles and with long names.
#include <algorithm>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

struct LayoutCase {
  const char* what;
  int width, height;
  const char* switches;
  int records;
  std::string title;
  const char* header;
  const char* firstRow;
  const char* keyBar;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class Layout : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, Lines) {
  const LayoutCase& c = GetParam();
  Start(c.width, c.height);
  Put("t.dbf", PeopleTable(c.records));
  const int shot = Look(s);
  Run(std::string(c.switches) + "t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(TitleLine(screen), c.title);
  EXPECT_EQ(HeaderLine(screen), c.header);
  EXPECT_EQ(GridLine(screen, 0), c.firstRow);
  EXPECT_EQ(KeyBarLine(screen), c.keyBar);
  EXPECT_EQ(FilledRows(screen), std::min(c.records, c.height - 3));
}

const char kTitle80[] = " t.dbf Win                              A!<>                            1/3 1/5";
const char kKeys80[] = " 1Help   2Info   3Next   4Edit   5       6Totals 7Search 8 Dos   9Export10Quit";

// Dates show through the view mask ("D_fmt_V", dd/mm/yyyy), as wide as it.
INSTANTIATE_TEST_SUITE_P(Consoles, Layout, ::testing::Values(
    LayoutCase{"80 by 25 without record numbers", 80, 25, "", 5, kTitle80,
               "*│ NAME     │ QTY │ WHEN     │", " │Name 1    │   10│02/02/2024│", kKeys80},
    LayoutCase{"record numbers of a 1234-record table take 5 digits", 80, 25, "/N ", 1234,
               " t.dbf Win                             A!<>                       1/3    1/1234",
               "******│ NAME     │ QTY │ WHEN     │", "    1 │Name 1    │   10│02/02/2024│", kKeys80},
    LayoutCase{"narrow console: key slots beyond the edge are left out", 40, 12, "", 5,
               " t.dbf Win          A!<>        1/3 1/5", "*│ NAME     │ QTY │ WHEN     │",
               " │Name 1    │   10│02/02/2024│", " 1Help   2Info   3Next   4Edit   5"},
    LayoutCase{"a slot cut by the edge shows what fits", 44, 12, "", 5,
               " t.dbf Win            A!<>          1/3 1/5", "*│ NAME     │ QTY │ WHEN     │",
               " │Name 1    │   10│02/02/2024│", " 1Help   2Info   3Next   4Edit   5       6To"},
    LayoutCase{"wide console", 200, 60, "/N ", 5,
               " t.dbf Win" + std::string(90, ' ') + "A!<>" + std::string(88, ' ') + "1/3 1/5",
               "***│ NAME     │ QTY │ WHEN     │", " 1 │Name 1    │   10│02/02/2024│", kKeys80}));

TEST_F(ScreenTest, RowsBelowTheLastRecordAreBlankInGridColour) {
  Put("t.dbf", PeopleTable(3));
  const int shot = Look(s);
  Run("t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(GridLine(screen, 3), "");
  EXPECT_EQ(ScreenAttr(screen, 10, 2 + 3), 0x1B);
  EXPECT_EQ(ScreenAttr(screen, 79, 2 + 21), 0x1B);
  EXPECT_EQ(ScreenAttr(screen, 0, 1), 0x1F) << "header colour";
  EXPECT_EQ(ScreenAttr(screen, 0, 0), 0x30) << "title colour";
  EXPECT_EQ(ScreenAttr(screen, 0, 24), 0x07) << "key number colour";
  EXPECT_EQ(ScreenAttr(screen, 2, 24), 0x30) << "key label colour";
  EXPECT_EQ(CurrentCellX(screen), 2);
  EXPECT_EQ(ScreenAttr(screen, 12, 2), 0x30) << "the current cell ends before the separator";
}

}  // namespace
