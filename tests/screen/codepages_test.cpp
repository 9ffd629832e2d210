// Code pages on the browse screen: the stored text (Dos) and the text
// converted from the Windows code page or a host code table, the F8 switch,
// the Shift+F8 menu and the labels of the title and the key bar. The host
// runs with OEM 437 and ANSI 1252; the table holds "café" in ANSI (0xE9).
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

TableSpec AccentTable() {
  TableSpec spec;
  spec.fields = {{"WORD", 'C', 12}};
  spec.records.push_back(RecordBytes().CText("caf\xE9", 12));
  return spec;
}

std::string Label(const ScriptScreen& s) { return TitleLine(s).substr(7, 3); }
std::string F8Slot(const ScriptScreen& s) { return KeyBarLine(s).substr(57, 5); }

TEST_F(ScreenTest, F8SwitchesBetweenConvertedAndStoredTextAndBack) {
  Put("a.dbf", AccentTable());
  const int start = Look(s);
  Press(s, "F8");
  const int dos = Look(s);
  Press(s, "F8");
  const int again = Look(s);
  Run("a.dbf");
  const ScriptScreen& a = Shot(s, start);
  EXPECT_EQ(Label(a), "Win") << TitleLine(a);
  EXPECT_EQ(F8Slot(a), "8 Dos");
  EXPECT_NE(GridLine(a, 0).find("café"), std::string::npos) << GridLine(a, 0);
  const ScriptScreen& d = Shot(s, dos);
  EXPECT_EQ(Label(d), "Dos");
  EXPECT_EQ(F8Slot(d), "8 Win");
  EXPECT_NE(GridLine(d, 0).find("cafΘ"), std::string::npos) << "0xE9 as stored, in OEM 437";
  const ScriptScreen& b = Shot(s, again);
  EXPECT_EQ(ScreenText(b), ScreenText(a));
  EXPECT_EQ(b.cells.size(), a.cells.size());
  for (size_t i = 0; i < a.cells.size(); ++i)
    ASSERT_EQ(b.cells[i].Attributes, a.cells[i].Attributes) << "cell " << i;
}

TEST_F(ScreenTest, CommandLineD_StartsWithStoredText) {
  Put("a.dbf", AccentTable());
  const int shot = Look(s);
  Run("/D a.dbf");
  EXPECT_EQ(Label(Shot(s, shot)), "Dos");
  EXPECT_NE(GridLine(Shot(s, shot), 0).find("cafΘ"), std::string::npos);
}

// Shift+F8 menu: entry 0 is the Windows conversion, then the host's tables
// KOI8-R, ISO-8859-5, CP1251, CP1252, CP850, ISO-8859-1, then UTF-8.
TEST_F(ScreenTest, CodeTableMenuChoosesAHostTableAndBack) {
  Put("a.dbf", AccentTable());
  Press(s, "Shift+F8");
  const int menu = Look(s);
  Press(s, "Up Up Enter");  // wraps to UTF-8, the last entry; ISO-8859-1 is before it
  const int latin = Look(s);
  Press(s, "Shift+F8 Enter");  // the table in use again: nothing changes
  const int same = Look(s);
  Press(s, "F8 Shift+F8 Enter");  // in Dos mode the table in use switches back
  const int switched = Look(s);
  Press(s, "Shift+F8 Home Enter");
  const int windows = Look(s);
  Run("a.dbf");
  const ScriptScreen& m = Shot(s, menu);
  EXPECT_TRUE(HasText(m, "Current Windows Code Table")) << ScreenText(m);
  EXPECT_TRUE(HasText(m, "KOI8-R"));
  EXPECT_TRUE(HasText(m, "Charset"));
  const ScriptScreen& l = Shot(s, latin);
  EXPECT_EQ(Label(l), "Alt") << TitleLine(l);
  EXPECT_EQ(F8Slot(l), "8 Dos");
  EXPECT_NE(GridLine(l, 0).find("café"), std::string::npos) << GridLine(l, 0);
  EXPECT_EQ(ScreenText(Shot(s, same)), ScreenText(l));
  EXPECT_EQ(ScreenText(Shot(s, switched)), ScreenText(l));
  const ScriptScreen& w = Shot(s, windows);
  EXPECT_EQ(Label(w), "Win");
  EXPECT_EQ(F8Slot(w), "8 Dos");
}

TEST_F(ScreenTest, DosModeShowsTheHostTablesLabelInTheKeyBar) {
  Put("a.dbf", AccentTable());
  Press(s, "Shift+F8 Up Up Enter F8");
  const int shot = Look(s);
  Run("a.dbf");
  EXPECT_EQ(Label(Shot(s, shot)), "Dos");
  EXPECT_EQ(F8Slot(Shot(s, shot)), "8 Alt");
}

// The UTF-8 view on request: the last entry of Shift+F8, taken only when
// the text is UTF-8 throughout; otherwise a box says where it is not.
TEST_F(ScreenTest, TheUtf8ViewIsTakenForTextThatIsUtf8) {
  TableSpec spec;
  spec.fields = {{"WORD", 'C', 12}};
  spec.records.push_back(RecordBytes().CText("caf\xC3\xA9", 12));  // café in UTF-8
  Put("u.dbf", spec);
  Put("a.dbf", AccentTable());
  Press(s, "Shift+F8 Up Enter");  // wraps to the last entry
  const int utf8 = Look(s);
  Run("u.dbf");
  EXPECT_EQ(Label(Shot(s, utf8)), "UTF") << TitleLine(Shot(s, utf8));
  EXPECT_NE(GridLine(Shot(s, utf8), 0).find("café "), std::string::npos) << GridLine(Shot(s, utf8), 0);
  Start();
  Press(s, "Shift+F8 Up Enter");
  const int refused = Look(s);
  Press(s, "Enter");
  const int after = Look(s);
  Run("a.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "The table's text is not UTF-8: record 1, field WORD"))
      << ScreenText(Shot(s, refused));
  EXPECT_EQ(Label(Shot(s, after)), "Win") << "the view stays";
}

}  // namespace
