// Column movement and layout on an 80-cell screen. The table's columns are
// ALPHA (11 cells), BETA (41, a 40-character text), GAMMA (11, a number),
// DELTA (31, cut by the right edge at the start) and E_LONG_NAM (12, a
// 1-character field whose width comes from its name).
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

// Its 40 characters all differ, so whichever piece a cell shows tells how far the text was
// scrolled: a piece starting with V begins at offset 31.
const char kLongText[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";

// Cell widths follow from the field lengths, separator included: a C field takes one cell less
// than its length (42 gives 41, 40 of them text), the N field one more (10 gives 11). The x
// positions in the tests rest on these sums: two cells for the mark and its line, then 11 for
// ALPHA, so BETA starts at 13, GAMMA at 54 and DELTA at 65.
TableSpec WideTable() {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"ALPHA", 'C', 12}, {"BETA", 'C', 42}, {"GAMMA", 'N', 10},
                 {"DELTA", 'C', 32}, {"E_LONG_NAM", 'L', 1}};
  for (int i = 1; i <= 5; ++i)
    spec.records.push_back(RecordBytes()
                               .CText("a" + std::to_string(i), 12)
                               .CText(kLongText, 42)
                               .Text("      1234", 10)
                               .CText("delta text", 32)
                               .Text("T", 1));
  return spec;
}

// The first column title shown after "*│" in the header.
std::string FirstTitle(const ScriptScreen& s) {
  // For "*│ GAMMA    │" the match is at byte 1, the title starts at byte 5 because the line
  // character takes three bytes in UTF-8, and the blank at byte 10 ends it. A header without the
  // mark gives an empty string, which equals no expected title.
  const std::string header = HeaderLine(s);
  const size_t start = header.find("│ ");
  if (start == std::string::npos) return "";
  const size_t from = start + std::string("│ ").size();
  const size_t end = header.find(' ', from);
  return header.substr(from, end - from);
}

struct ColumnCase {
  const char* what;
  const char* keys;
  int field;          // field position in the title
  const char* first;  // first title in the header
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColumnCase; failures then name the case instead of dumping its bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.what; }

class ColumnMoves : public ScreenTest, public ::testing::WithParamInterface<ColumnCase> {};

// Keys and looks are queued before Run plays them, and a look's number gives its screen only after
// Run. So the expectations come last, here and in the tests below.
TEST_P(ColumnMoves, CurrentFieldAndWindow) {
  const ColumnCase& c = GetParam();
  Put("w.dbf", WideTable());
  if (*c.keys) Press(s, c.keys);
  const int shot = Look(s);
  Run("w.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_EQ(FieldOf(screen), c.field) << ScreenText(screen);
  EXPECT_EQ(FirstTitle(screen), c.first) << ScreenText(screen);
}

// The field number is the position in the table, not in the grid: after Ctrl+Right ALPHA stands
// second but is still field 1. The first title follows from the widths. To show DELTA whole, a
// window from BETA would need 2 + 41 + 11 + 31 = 85 cells, more than 80, so it starts at GAMMA and
// needs 44. One hidden column comes back at once; with two hidden, Shift+Ins offers a list, hence
// the Enter in the last two cases.
INSTANTIATE_TEST_SUITE_P(Keys, ColumnMoves, ::testing::Values(
    ColumnCase{"start", "", 1, "ALPHA"},
    ColumnCase{"right inside the window", "Right Right", 3, "ALPHA"},
    ColumnCase{"right onto the cut column scrolls it into view", "Right Right Right", 4, "GAMMA"},
    ColumnCase{"left at the window's edge scrolls back one column", "Right Right Right Left Left", 2, "BETA"},
    ColumnCase{"end brings the last column in and makes it current", "End", 5, "GAMMA"},
    ColumnCase{"home after end", "End Home", 1, "ALPHA"},
    ColumnCase{"home inside the window keeps it", "Right Home", 1, "ALPHA"},
    ColumnCase{"right at the last column stays", "End Right", 5, "GAMMA"},
    ColumnCase{"move the column right", "Ctrl+Right", 1, "BETA"},
    ColumnCase{"move the first column left does nothing", "Ctrl+Left", 1, "ALPHA"},
    ColumnCase{"move right then back", "Ctrl+Right Ctrl+Left", 1, "ALPHA"},
    ColumnCase{"hide the first column", "Shift+Del", 2, "BETA"},
    ColumnCase{"a single hidden column comes back into the window, current", "Shift+Del Shift+Ins", 1, "ALPHA"},
    ColumnCase{"and stays first when going left", "Shift+Del Shift+Ins Left", 1, "ALPHA"},
    ColumnCase{"hiding the last column makes the one before current", "End Shift+Del", 4, "GAMMA"},
    ColumnCase{"the newest hidden column is offered first", "Shift+Del Shift+Del Shift+Ins Enter", 2, "BETA"},
    ColumnCase{"the older one second", "Shift+Del Shift+Del Shift+Ins Down Enter", 1, "ALPHA"}));

// A field narrower than its name takes its width from the name: the whole
// title shows, and the columns after it start where its separator ends.
TEST_F(ScreenTest, FieldNarrowerThanItsNameShowsTheWholeName) {
  Put("w.dbf", WideTable());
  // From BETA on, the columns would need 97 cells; from GAMMA on they need 56, so End leaves GAMMA
  // first and the whole last column in view.
  Press(s, "End");
  const int shot = Look(s);
  Run("w.dbf");
  const ScriptScreen& a = Shot(s, shot);
  EXPECT_EQ(HeaderLine(a), "*│ GAMMA    │ DELTA                        │ E_LONG_NAM│") << ScreenText(a);
  EXPECT_EQ(GridLine(a, 0), " │      1234│delta text                    │T          │");
}

TEST_F(ScreenTest, CutColumnHasNoSeparatorAndHeaderArrowsShowHiddenText) {
  Put("w.dbf", WideTable());
  const int start = Look(s);
  // BETA narrowed by one has 39 text cells for 40 characters, so there is exactly one character to
  // scroll past.
  Press(s, "Right Shift+Left Alt+Right");
  const int scrolled = Look(s);
  Run("w.dbf");
  const ScriptScreen& a = Shot(s, start);
  // DELTA starts at x 65 and is cut at 80: its last cell is text, not a line.
  EXPECT_NE(ScreenChar(a, 79, 2), 0xB3) << ScreenText(a);
  EXPECT_EQ(ScreenChar(a, 64, 2), 0xB3) << "GAMMA ends on the screen";
  // BETA (x 13 … 53) shows 40 characters in 40 cells: nothing is hidden, and
  // scrolling inside it does nothing until it is narrower than its text.
  EXPECT_NE(ScreenChar(a, 13, 1), 0x1B);
  const ScriptScreen& b = Shot(s, scrolled);
  EXPECT_EQ(ScreenChar(b, 13, 1), 0x1B) << "text hidden at the left";
  // The row must start at 1, and as this text is also part of the unscrolled row, the next check
  // makes sure that the 0 is gone.
  EXPECT_NE(GridLine(b, 0).find("123456789ABC"), std::string::npos);
  EXPECT_EQ(GridLine(b, 0).find("0123456789ABC"), std::string::npos);
}

TEST_F(ScreenTest, NarrowingANumberKeepsItsLastDigitsAndWideningGivesThemBack) {
  Put("w.dbf", WideTable());
  Press(s, "Right Right Shift+Left Shift+Left");
  const int narrow = Look(s);
  Press(s, "Shift+Right Shift+Right");
  const int wide = Look(s);
  Run("w.dbf");
  // GAMMA starts at x 54; narrowed twice it is 9 cells, 8 of them text.
  const std::string row = GridLine(Shot(s, narrow), 0);
  EXPECT_NE(row.find("    1234│"), std::string::npos) << row;
  // The arrow appears although the two characters cut at the left are only blanks. The full-width
  // row contains the narrow text too, so the arrow is what tells the two states apart.
  EXPECT_EQ(ScreenChar(Shot(s, narrow), 54, 1), 0x1B);
  EXPECT_NE(GridLine(Shot(s, wide), 0).find("      1234│"), std::string::npos);
  EXPECT_NE(ScreenChar(Shot(s, wide), 54, 1), 0x1B);
}

TEST_F(ScreenTest, ScrollToTheEndOfALongTextInANarrowColumn) {
  Put("w.dbf", WideTable());
  Press(s, "Right");
  // Ten cells leave nine for text and one for the separator, so the largest scroll offset is 40 -
  // 9 = 31, where the text reads VWXYZabcd.
  for (int i = 0; i < 31; ++i) Press(s, "Shift+Left");  // BETA: 41 → 10 cells
  const int narrow = Look(s);
  Press(s, "Alt+End");
  const int end = Look(s);
  Press(s, "Alt+Right");
  const int again = Look(s);
  Press(s, "Alt+Home");
  const int home = Look(s);
  Run("w.dbf");
  EXPECT_NE(GridLine(Shot(s, narrow), 0).find("│012345678│"), std::string::npos) << ScreenText(Shot(s, narrow));
  EXPECT_EQ(ScreenChar(Shot(s, narrow), 13 + 8, 1), 0x1A) << "text goes on to the right";
  EXPECT_NE(GridLine(Shot(s, end), 0).find("│VWXYZabcd│"), std::string::npos) << ScreenText(Shot(s, end));
  // Whole screens are compared, so a scroll past the end would show up even if it only changed an
  // arrow in the header.
  EXPECT_EQ(ScreenText(Shot(s, again)), ScreenText(Shot(s, end))) << "nothing more to the right";
  EXPECT_EQ(ScreenText(Shot(s, home)), ScreenText(Shot(s, narrow)));
}

TEST_F(ScreenTest, RightOnTheLastVisibleColumnBeforeAVeryWideOne) {
  TableSpec spec;
  // The first two columns take 11 and 67 cells, which with the two at the left fill the 80
  // exactly. The third needs 81 and cannot fit even alone, so it has to become the first in the
  // window, at x 2, and be cut there.
  spec.fields = {{"A", 'C', 12}, {"C", 'C', 68}, {"WIDE", 'C', 82}};
  spec.records.push_back(RecordBytes().CText("a", 12).CText("c", 68).CText("wide", 82));
  Put("v.dbf", spec);
  Press(s, "Right");
  const int fits = Look(s);
  Press(s, "Right");
  const int alone = Look(s);
  Run("v.dbf");
  EXPECT_EQ(FirstTitle(Shot(s, fits)), "A") << ScreenText(Shot(s, fits));
  EXPECT_EQ(FieldOf(Shot(s, fits)), 2);
  EXPECT_EQ(FirstTitle(Shot(s, alone)), "WIDE") << ScreenText(Shot(s, alone));
  EXPECT_EQ(FieldOf(Shot(s, alone)), 3);
  EXPECT_EQ(CurrentCellX(Shot(s, alone)), 2);
}

TEST_F(ScreenTest, HiddenCountInTheTitle) {
  Put("w.dbf", WideTable());
  Press(s, "Shift+Del Shift+Del");
  const int two = Look(s);
  // Enter takes the newest hidden column, BETA. ALPHA stays hidden until the reset, so its title
  // at the front afterwards shows that Alt+F6 brought it back.
  Press(s, "Shift+Ins Enter");
  const int one = Look(s);
  Press(s, "Alt+F6");
  const int reset = Look(s);
  Run("w.dbf");
  // The hidden count sits after the marked count: "Win" + R cells + F cells.
  EXPECT_NE(TitleLine(Shot(s, two)).find("Win  2"), std::string::npos) << TitleLine(Shot(s, two));
  EXPECT_NE(TitleLine(Shot(s, one)).find("Win  1"), std::string::npos) << TitleLine(Shot(s, one));
  EXPECT_EQ(TitleLine(Shot(s, reset)).find("Win  1"), std::string::npos) << TitleLine(Shot(s, reset));
  EXPECT_EQ(FirstTitle(Shot(s, reset)), "ALPHA");
}

TEST_F(ScreenTest, InformationDialogGoesToAHiddenField) {
  Put("w.dbf", WideTable());
  // Hide ALPHA, step to GAMMA, then choose ALPHA (the first entry) in F2.
  Press(s, "Shift+Del Right F2");
  const int dialog = Look(s);
  Press(s, "Enter");
  const int back = Look(s);
  Run("w.dbf");
  // The dialog gives the field's length in the table, 12, not the 11 cells of its column.
  EXPECT_TRUE(HasText(Shot(s, dialog), "ALPHA       C  12.0  Character")) << ScreenText(Shot(s, dialog));
  EXPECT_EQ(FieldOf(Shot(s, back)), 1) << ScreenText(Shot(s, back));
  EXPECT_NE(HeaderLine(Shot(s, back)).find("BETA"), std::string::npos);
  EXPECT_LT(HeaderLine(Shot(s, back)).find("BETA"), HeaderLine(Shot(s, back)).find("ALPHA"))
      << "ALPHA came back in place of the current column";
}

TEST_F(ScreenTest, ColumnTitleIsEditedAndCutTo25Characters) {
  Put("w.dbf", WideTable());
  // BETA is used because its 41 cells can show a 25-character title whole; in ALPHA's 11 the
  // column itself would cut it.
  Press(s, "Right Shift+Enter");
  const int dialog = Look(s);
  // The line is emptied first, since any of the old title left in it would use up some of the 25
  // places and the letters up to y would not all fit.
  Press(s, "Ctrl+Y");
  // These are 30 characters; the 25th is y, so the header must hold the letters up to y and not
  // the z after them.
  Type(s, "abcdefghijklmnopqrstuvwxyz0123");
  Press(s, "Enter");
  const int edited = Look(s);
  Run("w.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "Column title")) << ScreenText(Shot(s, dialog));
  const std::string header = HeaderLine(Shot(s, edited));
  EXPECT_NE(header.find("abcdefghijklmnopqrstuvwxy"), std::string::npos) << header;
  EXPECT_EQ(header.find("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << header;
}

}  // namespace
