// The text search as a user meets it: F7 (and Ctrl+F, key-bar slot 7) opens
// the dialog, Enter finds, Shift+F7, F3 and key-bar slot 3 find again, the
// dialog's buttons mark or unmark every match from the cursor record on; the
// report tells what was found. Natively and against the DLL under wine.
#include <fstream>
#include <string>
#include <vector>

#include "name_table.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

// In the search dialog Tab moves from the text line to not matching, all
// columns, case sensitive, whole field, the wildcards, find, mark all and
// unmark all (a disabled button is passed over).

void Search(Script& s, const char* text, const char* options = "") {
  Press(s, "F7");
  Type(s, text);
  if (*options) Press(s, options);
  Press(s, "Enter");
}

TEST_F(ScreenTest, FindThenFindAgainUntilNothingIsLeft) {
  Put("t.dbf", PeopleTable(30));
  Search(s, "name 2");  // not case-sensitive: records 2, 20 … 29
  const int first = Look(s);
  Press(s, "Shift+F7");
  const int again = Look(s);
  Press(s, "F3");
  const int f3 = Look(s);
  Click(s, 17, 24);  // key-bar slot 3
  const int slot3 = Look(s);
  Press(s, "Alt+F8");
  Type(s, "29");
  Press(s, "Enter Shift+F7");
  const int end = Look(s);
  Press(s, "Right Enter");  // no: the cursor stays, nothing more is said
  const int after = Look(s);
  Press(s, "Shift+F7");
  Press(s, "Enter");        // yes: from record 1 on
  const int wrapped = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, first)), 2) << ScreenText(Shot(s, first));
  EXPECT_NE(TitleLine(Shot(s, first)).find("A!<name 2>"), std::string::npos) << TitleLine(Shot(s, first));
  EXPECT_EQ(CursorRecordOf(Shot(s, again)), 20);
  EXPECT_EQ(CursorRecordOf(Shot(s, f3)), 21);
  EXPECT_EQ(CursorRecordOf(Shot(s, slot3)), 22);
  EXPECT_TRUE(HasText(Shot(s, end), "The last record is reached. Go on from the first record?"))
      << ScreenText(Shot(s, end));
  EXPECT_EQ(CursorRecordOf(Shot(s, after)), 29);
  EXPECT_FALSE(HasText(Shot(s, after), "Nothing found")) << ScreenText(Shot(s, after));
  EXPECT_EQ(CursorRecordOf(Shot(s, wrapped)), 2) << ScreenText(Shot(s, wrapped));
}

// Find starts in the record under the cursor: record 1, where a run opens,
// can be found; a search from record 1 that finds nothing asks nothing.
TEST_F(ScreenTest, FindLooksInTheCursorRecordFirst) {
  Put("t.dbf", PeopleTable(30));
  Search(s, "name 1");
  const int first = Look(s);
  Search(s, "zzz");
  const int none = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, first)), 1) << ScreenText(Shot(s, first));
  EXPECT_TRUE(HasText(Shot(s, none), "<<zzz>>")) << ScreenText(Shot(s, none));
  EXPECT_TRUE(HasText(Shot(s, none), "Nothing found.")) << ScreenText(Shot(s, none));
}

TEST_F(ScreenTest, CtrlFAndKeyBarSlot7OpenTheSearch) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Ctrl+F");
  const int ctrlF = Look(s);
  Type(s, "name 7");
  Press(s, "Enter");
  const int found = Look(s);
  Click(s, 49, 24);  // key-bar slot 7
  const int slot7 = Look(s);
  Type(s, "name 30");
  Press(s, "Enter");
  const int last = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, ctrlF), "Mark all")) << ScreenText(Shot(s, ctrlF));
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 7);
  EXPECT_TRUE(HasText(Shot(s, slot7), "Not matching")) << ScreenText(Shot(s, slot7));
  EXPECT_EQ(CursorRecordOf(Shot(s, last)), 30);
}

// Text, options and the record found from record 1, as a table.
struct FindCase {
  const char* what;
  const char* text;
  const char* options;  // keys in the dialog after the text
  int record;           // 1 = nothing moved
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.what; }

class FindOptions : public ScreenTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindOptions, FindsTheRecord) {
  const FindCase& c = GetParam();
  Put("t.dbf", Names({"Anna", "anna", "Bob", "", "Annabel", "ann", "B%B"}));
  Search(s, c.text, c.options);
  const int shot = Look(s);
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, shot)), c.record) << ScreenText(Shot(s, shot));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindOptions, ::testing::Values(
    FindCase{"letter case is ignored", "ANNA", "", 1},
    FindCase{"case-sensitive", "anna", "Tab Tab Tab Space", 2},
    FindCase{"case-sensitive upper", "Annab", "Tab Tab Tab Space", 5},
    FindCase{"a leading run", "%bel", "", 5},
    FindCase{"one-character wildcards", "b?b", "", 3},
    FindCase{"a run between", "a%l", "", 5},
    FindCase{"inverted: the first field without the key", "ann", "Tab Space", 3},
    FindCase{"whole field", "ann", "Tab Tab Tab Tab Space", 6},
    FindCase{"whole field with a trailing run", "annab%", "Tab Tab Tab Tab Space", 5},
    FindCase{"inverted whole field: the first text that differs", "anna", "Tab Space Tab Tab Tab Space", 3},
    FindCase{"an empty key with whole field finds an empty field", "", "Tab Tab Tab Tab Space", 4},
    FindCase{"an empty key alone does nothing", "", "", 1},
    FindCase{"nothing matches", "zzz", "", 1}));

TEST_F(ScreenTest, OtherWildcardCharactersStayForTheNextSearch) {
  Put("t.dbf", Names({"Anna", "B%B", "Bob", "B*B"}));
  Press(s, "F7");
  Type(s, "b*b");
  Press(s, "Tab Tab Tab Tab Tab");
  Type(s, "?*");
  Press(s, "Enter");
  const int runs = Look(s);
  Press(s, "F7");
  const int dialog = Look(s);
  Press(s, "Esc");
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, runs)), 2) << "'*' is the run wildcard now, '%' a plain character";
  EXPECT_TRUE(HasText(Shot(s, dialog), "?*")) << ScreenText(Shot(s, dialog));
}

// Six columns of 30 cells; the key is in the sixth, far right of the screen.
TableSpec WideTable() {
  TableSpec spec;
  spec.version = 0x03;
  for (int i = 1; i <= 6; ++i) spec.fields.push_back({"F" + std::to_string(i), 'C', 30});
  for (int r = 1; r <= 40; ++r) {
    RecordBytes record;
    for (int i = 1; i <= 6; ++i) record.CText(r == 25 && i == 6 ? "the needle" : "hay", 30);
    spec.records.push_back(record);
  }
  return spec;
}

TEST_F(ScreenTest, AllColumnsSearchBringsTheColumnIntoView) {
  Put("t.dbf", WideTable());
  Search(s, "needle");  // the current column only: nothing
  const int current = Look(s);
  Press(s, "Esc");
  Search(s, "needle", "Tab Tab Space");
  const int all = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, current), "Nothing found.")) << ScreenText(Shot(s, current));
  const ScriptScreen& screen = Shot(s, all);
  EXPECT_EQ(CursorRecordOf(screen), 25) << ScreenText(screen);
  EXPECT_EQ(FieldOf(screen), 6);
  EXPECT_NE(HeaderLine(screen).find("F6"), std::string::npos) << HeaderLine(screen);
  EXPECT_NE(GridLine(screen, 0).find("the needle"), std::string::npos) << ScreenText(screen);
  EXPECT_NE(TitleLine(screen).find("A\u203C<needle>"), std::string::npos) << TitleLine(screen);
}

TEST_F(ScreenTest, AllColumnsOnTheCursorRecordGoesOnRightOfTheCurrentColumn) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"A", 'C', 8}, {"B", 'C', 8}, {"C", 'C', 8}};
  spec.records = {RecordBytes().CText("x", 8).CText("x", 8).CText("-", 8),
                  RecordBytes().CText("x", 8).CText("-", 8).CText("-", 8)};
  Put("t.dbf", spec);
  Press(s, "Right");  // column B of record 1
  Search(s, "x", "Tab Tab Space");
  const int found = Look(s);
  Press(s, "Shift+F7");
  const int shot = Look(s);
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 1) << "Find starts at the current column";
  EXPECT_EQ(FieldOf(Shot(s, found)), 2);
  EXPECT_EQ(CursorRecordOf(Shot(s, shot)), 2) << "column A of record 1 is not searched again";
  EXPECT_EQ(FieldOf(Shot(s, shot)), 1);
}

TEST_F(ScreenTest, MarkAllFromTheMiddleLeavesEarlierMatchesUnmarked) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Alt+F8");
  Type(s, "12");
  Press(s, "Enter");
  Search(s, "name 1", "Tab Tab Tab Tab Tab Tab Tab");  // to Mark all; Enter presses it
  const int report = Look(s);
  Press(s, "Esc");
  const int marked = Look(s);
  Run("/N t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), "Records marked or unmarked: 8.")) << ScreenText(Shot(s, report));
  const ScriptScreen& screen = Shot(s, marked);
  for (int record = 1; record <= 21; ++record)
    EXPECT_EQ(RowMarked(screen, record - 1), record >= 12 && record <= 19) << "record " << record;
  EXPECT_EQ(CursorRecordOf(screen), 12);
}

TEST_F(ScreenTest, UnmarkAllInTheMarkedViewMovesToTheNearestMarkBefore) {
  Put("t.dbf", PeopleTable(29));
  // Every record marked, the marked-only view, the cursor on record 25.
  Press(s, "Gray+ F5 Alt+F8");
  Type(s, "25");
  Press(s, "Enter");
  // "name 2" matches 25 … 29: every marked record from the cursor on.
  Search(s, "name 2", "Tab Tab Tab Tab Tab Tab Tab");  // mark all is disabled: unmark all
  const int report = Look(s);
  Press(s, "Esc");
  const int view = Look(s);
  Run("/N t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), "Records marked or unmarked: 5.")) << ScreenText(Shot(s, report));
  const ScriptScreen& screen = Shot(s, view);
  EXPECT_EQ(RowNumber(screen, 0), 24) << ScreenText(screen);
  EXPECT_EQ(CursorRecordOf(screen), 24);
}

// Unmark all takes the marks off the matches that had one and marks no
// match that had none; the records that do not match keep their marks.
TEST_F(ScreenTest, UnmarkAllUnmarksOnlyMarkedMatches) {
  Put("t.dbf", PeopleTable(12));
  Press(s, "Space Space Space Alt+F8");  // records 1, 2 and 3 marked
  Type(s, "11");
  Press(s, "Enter Space Alt+F8");  // and 11
  Type(s, "1");
  Press(s, "Enter");
  // "name 1" matches 1, 10, 11 and 12.
  Search(s, "name 1", "Tab Tab Tab Tab Tab Tab Tab Tab");  // unmark all
  Press(s, "Esc");
  const int marked = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& screen = Shot(s, marked);
  for (int record = 1; record <= 12; ++record)
    EXPECT_EQ(RowMarked(screen, record - 1), record == 2 || record == 3) << "record " << record << "\n"
                                                                          << ScreenText(screen);
}

TEST_F(ScreenTest, MarkButtonsAreDisabledWhenNothingIsLeftToDo) {
  Put("t.dbf", PeopleTable(5));
  Search(s, "name 2", "Tab Tab Tab Tab Tab Tab Tab Tab");  // unmark is disabled: lands on find
  const int nothingMarked = Look(s);
  Press(s, "Gray+");
  Search(s, "name 3", "Tab Tab Tab Tab Tab Tab Tab");  // mark is disabled: lands on unmark
  const int report = Look(s);
  Press(s, "Esc");
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, nothingMarked)), 2) << "find ran: " << ScreenText(Shot(s, nothingMarked));
  EXPECT_TRUE(HasText(Shot(s, report), "Records marked or unmarked: 1.")) << ScreenText(Shot(s, report));
}

// A match that ends in the record's last byte is found: record 3's text
// fills its field, the last field of the record.
TEST_F(ScreenTest, FindsAMatchEndingInTheRecordsLastByte) {
  Put("t.dbf", Names({"first", "second xy", "pppppppppxyz", "last"}));
  for (const char* key : {"xyz", "%yz", "pppppppppxyz"}) {
    SCOPED_TRACE(key);
    Start();
    Search(s, key);
    const int found = Look(s);
    Run("/N t.dbf");
    EXPECT_EQ(CursorRecordOf(Shot(s, found)), 3) << ScreenText(Shot(s, found));
  }
}

// Search mode 3 in the marked-only view visits the marked records only.
TEST_F(ScreenTest, FindInTheMarkedViewSkipsUnmarkedRecords) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Alt+F8");
  Type(s, "21");
  Press(s, "Enter Space Alt+F8");
  Type(s, "25");
  Press(s, "Enter Space F5");
  Search(s, "name 2");
  const int first = Look(s);
  Press(s, "Shift+F7");  // 22 … 24 match, unmarked
  const int shot = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, first)), 21) << ScreenText(Shot(s, first));
  EXPECT_EQ(CursorRecordOf(Shot(s, shot)), 25) << ScreenText(Shot(s, shot));
}

// Shown in the Windows code page, é (0xE9) and É (0xC9) of the table are one
// letter to a search that ignores case; typed on the OEM screen either way.
TEST_F(ScreenTest, LetterCaseBeyondAsciiInTheWindowsCodePage) {
  Put("t.dbf", Names({"plain", "CAF\xC9", "caf\xE9"}));
  Search(s, "café");
  const int lower = Look(s);
  Search(s, "CAFÉ");
  Press(s, "Shift+F7");
  const int upper = Look(s);
  Run("t.dbf");
  EXPECT_NE(TitleLine(Shot(s, lower)).find("Win"), std::string::npos) << TitleLine(Shot(s, lower));
  EXPECT_EQ(CursorRecordOf(Shot(s, lower)), 2) << ScreenText(Shot(s, lower));
  EXPECT_EQ(CursorRecordOf(Shot(s, upper)), 3) << ScreenText(Shot(s, upper));
}

// "Not matching" over all columns counts a record when none of its columns
// holds the key: only record 2 here (each of the others has an x).
TEST_F(ScreenTest, NotMatchingOverAllColumnsMeansNoColumnMatches) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"A", 'C', 8}, {"B", 'C', 8}};
  spec.records = {RecordBytes().CText("x", 8).CText("-", 8), RecordBytes().CText("-", 8).CText("-", 8),
                  RecordBytes().CText("x", 8).CText("x", 8)};
  Put("t.dbf", spec);
  Search(s, "x", "Tab Space Tab Space Tab Tab Tab Tab Tab");  // not matching, all columns, mark all
  const int report = Look(s);
  Press(s, "Esc");
  const int marked = Look(s);
  Search(s, "x", "");  // Find with the same options
  const int found = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), "Records marked or unmarked: 1.")) << ScreenText(Shot(s, report));
  EXPECT_TRUE(RowMarked(Shot(s, marked), 1));
  EXPECT_FALSE(RowMarked(Shot(s, marked), 0));
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 2) << ScreenText(Shot(s, found));
}

// Dates are searched as the grid shows them (through the view mask), and an
// empty date is an empty text for a whole-field search.
TEST_F(ScreenTest, DatesAreSearchedAsTheGridShowsThem) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 8}, {"WHEN", 'D', 8}};
  spec.records = {RecordBytes().CText("a", 8).Text("20240505", 8), RecordBytes().CText("b", 8).Text("", 8),
                  RecordBytes().CText("c", 8).Text("20241231", 8)};
  Put("t.dbf", spec);
  Press(s, "Right");
  Search(s, "", "Tab Tab Tab Tab Space");  // whole field, an empty key
  const int empty = Look(s);
  Search(s, "31/12", "Tab Tab Tab Tab Space");  // whole field off again
  const int masked = Look(s);
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, masked)), 3) << ScreenText(Shot(s, masked));
  EXPECT_NE(GridLine(Shot(s, masked), 2).find("31/12/2024"), std::string::npos) << ScreenText(Shot(s, masked));
  EXPECT_EQ(CursorRecordOf(Shot(s, empty)), 2) << ScreenText(Shot(s, empty));
}

// The top line shows the new search while it runs and behind its report,
// not the one before.
TEST_F(ScreenTest, TheTitleShowsTheSearchBehindItsReport) {
  Put("t.dbf", PeopleTable(5));
  Search(s, "name 3");
  Search(s, "zzz");
  const int report = Look(s);
  Run("t.dbf");
  EXPECT_NE(TitleLine(Shot(s, report)).find("<zzz>"), std::string::npos) << TitleLine(Shot(s, report));
}

// A memo column is searched in its memos' texts, not in their block numbers.
TEST_F(ScreenTest, MemosAreSearchedByTheirText) {
  MemoBytes memo(2, 64);
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
  const char* const texts[] = {"plain words", "", "see the Catalogue", "catalogue again"};
  for (int i = 0; i < 4; ++i)
    spec.records.push_back(
        RecordBytes().CText(std::string(1, static_cast<char>('a' + i)), 8).I32(*texts[i] ? memo.Add(texts[i]) : 0));
  Put("t.dbf", spec);
  std::ofstream(Path("t.FPT"), std::ios::binary)
      .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  Press(s, "Right");
  Search(s, "catalogue");
  const int found = Look(s);
  Search(s, "catalogue", "Tab Tab Tab Tab Tab Tab Tab");  // mark all
  const int marked = Look(s);
  Press(s, "Esc Ctrl+PgUp");
  Search(s, "#9");  // a block number is no text of the memo
  const int number = Look(s);
  Run("t.dbf");
  EXPECT_EQ(CursorRecordOf(Shot(s, found)), 3) << ScreenText(Shot(s, found));
  EXPECT_TRUE(HasText(Shot(s, marked), "Records marked or unmarked: 2.")) << ScreenText(Shot(s, marked));
  EXPECT_TRUE(HasText(Shot(s, number), "Nothing found.")) << ScreenText(Shot(s, number));
}

// A search or mark-all over many records shows the progress meter and
// stops at Esc: mark-all says how many records it marked until then.
TEST_F(ScreenTest, EscStopsALongSearchAndMarkAll) {
  Put("t.dbf", PeopleTable(3000));
  Search(s, "zzz");
  Press(s, "Esc");  // read by the meter during the walk
  const int stopped = Look(s);
  Search(s, "name", "Tab Tab Tab Tab Tab Tab Tab");  // mark all
  Press(s, "Esc");
  const int report = Look(s);
  Press(s, "Enter");
  Run("t.dbf");
  EXPECT_FALSE(HasText(Shot(s, stopped), "Nothing found")) << "stopped, nothing to report: "
                                                             << ScreenText(Shot(s, stopped));
  const ScriptScreen& r = Shot(s, report);
  const long count = NumberOnLineOf(r, "Records marked or unmarked: ");
  EXPECT_GT(count, 0) << ScreenText(r);
  EXPECT_LT(count, 3000) << "Esc stopped it";
  EXPECT_NE(KeyBarLine(r).find("Searching"), std::string::npos) << KeyBarLine(r);
  EXPECT_GT(NumberOnLineOf(r, "Esc stopped the search before record "), count) << ScreenText(r);
  EXPECT_TRUE(HasText(r, " of 3000")) << ScreenText(r);
}

// A key typed while a long search runs belongs to the search: one that
// arrives after its last look at the keys (the walk over 3000 records polls
// every 256, 11 times; the key comes at the next poll) does not close the
// report unseen. Find and mark all, each ending in its report.
TEST_F(ScreenTest, AKeyTypedDuringALongSearchLeavesItsReportOpen) {
  Put("t.dbf", PeopleTable(3000));
  struct Case {
    const char* options;
    const char* report;
  };
  const Case cases[] = {{"", "Nothing found."}, {"Tab Tab Tab Tab Tab Tab Tab", "Records marked or unmarked: 3000."}};
  std::vector<int> shots;
  for (const Case& c : cases) {
    Search(s, c.options[0] ? "name" : "zzz", c.options);
    WaitPolls(s, 12);
    Press(s, "Enter");
    shots.push_back(Look(s));
    Press(s, "Esc Ctrl+PgUp");
  }
  Run("t.dbf");
  for (size_t i = 0; i < shots.size(); ++i)
    EXPECT_TRUE(HasText(Shot(s, shots[i]), cases[i].report)) << ScreenText(Shot(s, shots[i]));
}

TEST_F(ScreenTest, ReportsStayInsideNarrowConsoles) {
  Start(40, 20);
  Put("t.dbf", PeopleTable(3));
  Search(s, std::string(200, 'q').c_str());
  const int report = Look(s);
  Run("t.dbf");
  const ScriptScreen& screen = Shot(s, report);
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(screen, "<<qqq", &x, &y)) << ScreenText(screen);
  const std::string line = ScreenLine(screen, y);
  EXPECT_NE(line.find("..."), std::string::npos) << line;
  EXPECT_TRUE(HasText(screen, "Nothing found.")) << ScreenText(screen);
}

}  // namespace
