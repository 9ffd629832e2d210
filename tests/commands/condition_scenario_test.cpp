// The condition search as a user meets it (Alt+F7): fields and operators
// chosen from lists, a number, a date through its masked line, two
// conditions combined, search again, mark all, and a table without a field
// to offer. Natively and against the DLL under wine.
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

// In the condition dialog: Enter opens the focused list, Down moves in it,
// Enter takes the entry; Tab goes on to the operator, the value, the
// combinator, the second row (when enabled) and the buttons.
constexpr const char* kQtyAtLeast150 = "Enter Down Enter Tab Enter Down Down Down Enter Tab";

TEST_F(ScreenTest, ConditionFindsAndFindsAgain) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Alt+F7");
  const int dialog = Look(s);
  Press(s, kQtyAtLeast150);
  Type(s, "150");
  Press(s, "Enter");
  const int found = Look(s);
  Press(s, "Shift+F7");
  const int again = Look(s);
  Press(s, "Ctrl+PgDn Shift+F7");
  const int end = Look(s);
  Press(s, "Enter");  // go on from the first record
  const int wrapped = Look(s);
  Press(s, "Ctrl+PgUp Alt+F7 Tab Tab");  // the dialog keeps QTY and >=
  Type(s, "1500");
  Press(s, "Enter");  // from record 1: nothing, and nothing to ask
  const int none = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "C  12.0  Character")) << ScreenText(Shot(s, dialog));
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 15) << ScreenText(Shot(s, found));
  EXPECT_NE(TitleLine(Shot(s, found)).find("(QTY >= 150)"), std::string::npos) << TitleLine(Shot(s, found));
  EXPECT_EQ(CursorRecordOf(Shot(s, again)), 16);
  EXPECT_TRUE(HasText(Shot(s, end), "Go on from the first record?")) << ScreenText(Shot(s, end));
  EXPECT_EQ(CursorRecordOf(Shot(s, wrapped)), 15) << ScreenText(Shot(s, wrapped));
  EXPECT_TRUE(HasText(Shot(s, none), "QTY >= 1500")) << ScreenText(Shot(s, none));
  EXPECT_TRUE(HasText(Shot(s, none), "Nothing found.")) << ScreenText(Shot(s, none));
}

TEST_F(ScreenTest, ConditionOnADateTakesItsMaskedLine) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Alt+F7 Enter Down Down Enter");  // WHEN
  const int dialog = Look(s);
  Press(s, "Tab Tab");
  Type(s, "05052024");
  Press(s, "Enter");
  const int found = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "D   8.0  Date")) << ScreenText(Shot(s, dialog));
  EXPECT_TRUE(HasText(Shot(s, dialog), "  /  /")) << ScreenText(Shot(s, dialog));
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 4) << ScreenText(Shot(s, found));
  EXPECT_NE(TitleLine(Shot(s, found)).find("(WHEN  = 05/05/2024)"), std::string::npos) << TitleLine(Shot(s, found));
}

TEST_F(ScreenTest, TwoConditionsAndMarkAll) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Alt+F7");
  Press(s, kQtyAtLeast150);
  Type(s, "150");
  Press(s, "Tab Enter Down Enter Tab Tab Tab");  // AND, then the second row's value
  Type(s, "Name 2%");
  Press(s, "Enter");
  const int found = Look(s);
  // The same conditions again, mark all from record 20 on.
  Press(s, "Alt+F7 Tab Tab Tab Tab Tab Tab Tab");
  const int dialog = Look(s);
  Press(s, "Enter");
  const int report = Look(s);
  Press(s, "Esc");
  const int marked = Look(s);
  // Back to one condition: the second row's values stay for later.
  Press(s, "Alt+F7 Tab Tab Tab Enter Up Enter Shift+Tab Enter");
  const int single = Look(s);
  Press(s, "Alt+F7");
  const int kept = Look(s);
  Press(s, "Esc");
  Run("/N t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 20) << ScreenText(Shot(s, found));
  EXPECT_NE(TitleLine(Shot(s, found)).find("(QTY >= 150) AND (NAME  = Name 2%)"), std::string::npos)
      << TitleLine(Shot(s, found));
  EXPECT_TRUE(HasText(Shot(s, dialog), "Name 2%")) << ScreenText(Shot(s, dialog));
  EXPECT_TRUE(HasText(Shot(s, report), "Records marked or unmarked: 10.")) << ScreenText(Shot(s, report));
  EXPECT_TRUE(HasText(Shot(s, report), " AND")) << ScreenText(Shot(s, report));
  EXPECT_TRUE(RowMarked(Shot(s, marked), 19)) << ScreenText(Shot(s, marked));
  EXPECT_FALSE(RowMarked(Shot(s, marked), 18));
  EXPECT_NE(TitleLine(Shot(s, single)).find("(QTY >= 150)"), std::string::npos) << TitleLine(Shot(s, single));
  EXPECT_EQ(TitleLine(Shot(s, single)).find("AND"), std::string::npos) << TitleLine(Shot(s, single));
  EXPECT_TRUE(HasText(Shot(s, kept), "Name 2%")) << ScreenText(Shot(s, kept));
}

// NAME and a nullable AMOUNT N 10.2: -5 and 3 are values, the nulls hide
// -7 and 42 behind their null bits.
TableSpec NullAmounts() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8}, {"AMOUNT", 'N', 10, 2, 0x02}, NullFlagsSpec(1)};
  const struct { const char* name; const char* amount; uint8_t null; } rows[] = {
      {"a", "     -5.00", 0}, {"b", "     -7.00", 1}, {"c", "     42.00", 1}, {"d", "      3.00", 0}};
  for (const auto& r : rows) spec.records.push_back(RecordBytes().CText(r.name, 8).Text(r.amount, 10).Raw({r.null}));
  return spec;
}

// A null meets no comparison, not even <>; "is null" and "is not null" ask
// for it. Mark all counts the records each condition holds for.
TEST_F(ScreenTest, NullsMeetNoConditionButTheNullOperators) {
  const struct { const char* what; int op; const char* value; const char* marked; } cases[] = {
      {"less than 0", 4, "0", "Records marked or unmarked: 1."},
      {"not 3", 1, "3", "Records marked or unmarked: 1."},
      {"at least -100", 3, "-100", "Records marked or unmarked: 2."},
      {"is null", 6, "", "Records marked or unmarked: 2."},
      {"is not null", 7, "", "Records marked or unmarked: 2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("t.dbf", NullAmounts());
    Start();
    Press(s, "Alt+F7 Enter Down Enter Tab Enter");  // AMOUNT, the operator list
    for (int i = 0; i < c.op; ++i) Press(s, "Down");
    Press(s, "Enter Tab");
    Type(s, c.value);
    Press(s, "Tab Tab Enter");  // past the combinator to Mark all
    const int report = Look(s);
    Press(s, "Esc");
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, report), c.marked)) << ScreenText(Shot(s, report));
  }
}

// The text search finds nothing in a null either, and the totals add
// nothing of it.
TEST_F(ScreenTest, NullsHoldNoTextAndAddNothing) {
  Put("t.dbf", NullAmounts());
  Press(s, "Right F7");
  Type(s, "42");
  Press(s, "Enter");
  const int search = Look(s);
  Press(s, "Esc Gray+ F6");
  const int totals = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, search), "Nothing found.")) << ScreenText(Shot(s, search));
  EXPECT_TRUE(HasText(Shot(s, totals), "-2.00")) << ScreenText(Shot(s, totals));
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(Shot(s, totals), "count", &x, &y));
  EXPECT_NE(ScreenLine(Shot(s, totals), y).find(" 2 "), std::string::npos) << ScreenLine(Shot(s, totals), y);
}

// A value that is no number or no date for its field is said, and the
// dialog comes back with it.
TEST_F(ScreenTest, AConditionValueTheFieldCannotCompareIsRefused) {
  Put("t.dbf", NullAmounts());
  Press(s, "Alt+F7 Enter Down Enter Tab Tab");  // AMOUNT =, the value
  Type(s, "abc");
  Press(s, "Enter");
  const int number = Look(s);
  Press(s, "Enter");
  const int again = Look(s);
  Press(s, "Esc");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, number), "Not a number")) << ScreenText(Shot(s, number));
  EXPECT_TRUE(HasText(Shot(s, number), "AMOUNT")) << ScreenText(Shot(s, number));
  EXPECT_TRUE(HasText(Shot(s, again), "abc")) << "the dialog again, with what was typed";

  Put("t.dbf", PeopleTable(3));
  Start();
  Press(s, "Alt+F7 Enter Down Down Enter Tab Tab");  // WHEN =, its masked line
  Type(s, "31022000");
  Press(s, "Enter");
  const int date = Look(s);
  Press(s, "Enter Esc");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, date), "Not a valid date or time")) << ScreenText(Shot(s, date));
}

TEST_F(ScreenTest, NoFieldToOfferIsAnError) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"PIC", 'G', 10}};
  spec.records = {RecordBytes().Text("1", 10)};
  Put("t.dbf", spec);
  Press(s, "Alt+F7");
  const int shot = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, shot), "Error")) << ScreenText(Shot(s, shot));
  EXPECT_FALSE(HasText(Shot(s, shot), "Find")) << ScreenText(Shot(s, shot));
}

}  // namespace
