// One run of the real plug-in module from start to close, the same on every
// platform: natively through Tabulor.so, and as the Windows build through
// Tabulor.dll under wine. It opens a table, moves, marks and closes.
#include "screen_read.h"
#include "screen_test.h"

namespace {

// On Windows the plug-in measures the process's console, as in the real
// host; the host core lends it the scripted console's size while it runs,
// so the title below also checks that both agree.
using Scenario = ScreenTest;

TEST_F(Scenario, OpenMoveMarkAndClose) {
  Put("t.dbf", PeopleTable(30));
  const int start = Look(s);
  Press(s, "Down Down Space Space");
  const int marks = Look(s);
  Press(s, "PgDn");
  const int moved = Look(s);
  Press(s, "F5");
  const int marked = Look(s);
  Press(s, "Esc");
  const int result = RunCommandLine(s, "/N t.dbf");
  EXPECT_EQ(result, 0) << s.error;
  const ScriptScreen& a = Shot(s, start);
  EXPECT_EQ(TitleLine(a), " t.dbf Win                              A!<>                          1/3  1/30");
  EXPECT_EQ(HeaderLine(a), "****│ NAME     │ QTY │ WHEN     │");
  EXPECT_EQ(GridLine(a, 0), "  1 │Name 1    │   10│02/02/2024│");
  EXPECT_EQ(CursorRowOf(a), 0);
  const ScriptScreen& k = Shot(s, marks);
  EXPECT_TRUE(RowMarked(k, 2) && RowMarked(k, 3)) << ScreenText(k);
  EXPECT_FALSE(RowMarked(k, 1));
  EXPECT_EQ(CursorRecordOf(k), 5);
  const ScriptScreen& m = Shot(s, moved);
  EXPECT_EQ(CursorRecordOf(m), 30) << ScreenText(m);
  EXPECT_EQ(RowNumber(m, 0), 9) << "the last record lands on the last row\n" << ScreenText(m);
  EXPECT_TRUE(HasText(m, "1Help")) << "the key bar on the last line";
  const ScriptScreen& v = Shot(s, marked);
  EXPECT_EQ(FilledRows(v), 2) << ScreenText(v);
  EXPECT_EQ(RowNumber(v, 0), 3);
  EXPECT_EQ(RowNumber(v, 1), 4);
  EXPECT_FALSE(HasText(s.last, "1Help")) << "the dialog closed";
}

TEST_F(Scenario, TableThatCannotBeOpenedShowsItsPath) {
  const int box = Look(s);
  RunCommandLine(s, "missing.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), "missing.dbf")) << ScreenText(Shot(s, box));
  EXPECT_TRUE(HasText(Shot(s, box), "The table file does not exist"));
}

}  // namespace
