// The browse screen as a newcomer meets it: the default view and the
// settings dialog against the marked-only view and the command line's
// switches, wide fields beside record numbers, hidden columns coming back,
// resizes, windows that fill up, columns moved past the window's edges,
// long paths in the title, Ctrl+Enter, the help's links and the message for
// a table that is not there. Keys in, screen text out, through the built
// module (natively and as the DLL under wine).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/script/script_host.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"

namespace {

using Tour = ScreenTest;

constexpr uint8_t kRightArrow = 0x1A;
constexpr uint8_t kSeparator = 0xB3;

// The titles of the header in screen order.
std::vector<std::string> Titles(const ScriptScreen& s) {
  std::vector<std::string> titles;
  const std::string header = HeaderLine(s);
  const std::regex word("[A-Z_0-9]+");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), word); it != std::sregex_iterator(); ++it)
    titles.push_back(it->str());
  return titles;
}

// n records of one field per title, each fieldLength wide, the text of a
// cell being the title in lower case and the record number.
TableSpec ColumnsTable(const std::vector<std::string>& titles, uint16_t fieldLength, int records) {
  TableSpec spec;
  spec.version = 0x03;
  for (const std::string& t : titles) spec.fields.push_back({t, 'C', fieldLength});
  for (int r = 1; r <= records; ++r) {
    RecordBytes record;
    for (const std::string& t : titles) {
      std::string text = t + std::to_string(r);
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      record.CText(text, fieldLength);
    }
    spec.records.push_back(record);
  }
  return spec;
}

// ---------------------------------------------------------------- views ---

struct DefaultViewCase {
  const char* key;
};

class DefaultViewFromMarks : public Tour, public ::testing::WithParamInterface<DefaultViewCase> {};

// The default view shows every record from the first one; from the
// marked-only view it leaves that view (the key bar offers it again).
TEST_P(DefaultViewFromMarks, ShowsAllRecordsAndLeavesTheMarkedOnlyView) {
  Put("t.dbf", PeopleTable(30));
  Press(s, "Down Down Down Down Space Space F5");
  const int marked = Look(s);
  Press(s, GetParam().key);
  const int shot = Look(s);
  Run("/N t.dbf");
  ASSERT_EQ(FilledRows(Shot(s, marked)), 2) << ScreenText(Shot(s, marked));
  const ScriptScreen& v = Shot(s, shot);
  EXPECT_EQ(RowNumber(v, 0), 1) << ScreenText(v);
  EXPECT_FALSE(RowMarked(v, 0));
  EXPECT_EQ(FilledRows(v), 22) << "all records again";
  EXPECT_TRUE(RowMarked(v, 4) && RowMarked(v, 5)) << "the marks stay";
  EXPECT_NE(KeyBarLine(v).find("5Marked"), std::string::npos) << KeyBarLine(v);
}

INSTANTIATE_TEST_SUITE_P(Keys, DefaultViewFromMarks,
                         ::testing::Values(DefaultViewCase{"Alt+F6"}, DefaultViewCase{"Ctrl+F6"}),
                         [](const auto& info) { return std::string(info.param.key[0] == 'A' ? "Alt" : "Ctrl") + "F6"; });

// ------------------------------------------------------------- settings ---

// Keys of the settings dialog from its first item.
constexpr const char* kToColours = "Tab Tab Tab Tab Tab Tab Tab Tab";

struct SettingsCase {
  const char* what;
  const char* switches;
  uint32_t storedShowRecNum;
  const char* keys;        // from the browse screen
  const char* codeLabel;   // in the title afterwards
  bool recordNumbers;      // shown afterwards
  uint32_t savedShowRecNum;  // the setting afterwards
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class SettingsDialog : public Tour, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsDialog, TakeEffectOnlyWhenSavedAndKeepTheSwitches) {
  const SettingsCase& c = GetParam();
  Put("t.dbf", PeopleTable(5));
  PutSetting(s, "CodeDefault", DwordValue(1));
  PutSetting(s, "ShowRecNum", DwordValue(c.storedShowRecNum));
  Press(s, c.keys);
  const int shot = Look(s);
  Run(std::string(c.switches) + "t.dbf");
  const ScriptScreen& v = Shot(s, shot);
  EXPECT_EQ(TitleLine(v).substr(7, 3), c.codeLabel) << TitleLine(v);
  EXPECT_EQ(HeaderLine(v).rfind("**", 0) == 0, c.recordNumbers) << HeaderLine(v);
  EXPECT_TRUE(HasText(v, "1Help")) << "back on the browse screen";
  EXPECT_EQ(GetSetting(s, "ShowRecNum"), DwordValue(c.savedShowRecNum));
}

INSTANTIATE_TEST_SUITE_P(Runs, SettingsDialog, ::testing::Values(
    SettingsCase{"cancelled: /N and /D stay", "/N /D ", 0, "Alt+F1 Esc", "Dos", true, 0},
    SettingsCase{"cancelled: a code page switched with F8 stays", "/D ", 0, "F8 Alt+F1 Esc", "Win", false, 0},
    SettingsCase{"saved: /N and /D still hold for the run", "/N /D ", 0, "Alt+F1 Tab Space Enter", "Dos", true, 1},
    SettingsCase{"saved: a setting no switch fixed takes its new value", "", 0,
                 "Alt+F1 Tab Space Enter", "Win", true, 1},
    SettingsCase{"saved: /N holds though the setting was turned off", "/N ", 1,
                 "Alt+F1 Tab Space Enter", "Win", true, 0}));

struct ColourCase {
  const char* what;
  const char* after;  // keys after the colours were saved
};

class HeaderColour : public Tour, public ::testing::WithParamInterface<ColourCase> {};

// A header colour saved in the settings shows at once, and the default view
// keeps it.
TEST_P(HeaderColour, ShowsAsSoonAsItIsSaved) {
  Put("t.dbf", PeopleTable(5));
  Press(s, std::string("Alt+F1 ") + kToColours + " Ctrl+Y");
  Type(s, "c4E");
  Press(s, "Enter");
  if (*GetParam().after) Press(s, GetParam().after);
  const int shot = Look(s);
  Run("t.dbf");
  const ScriptScreen& v = Shot(s, shot);
  EXPECT_EQ(GetSetting(s, "Colors"), TextValue("c4E"));
  for (int x : {0, 5, 40, 79}) EXPECT_EQ(ScreenAttr(v, x, 1), 0x4E) << "cell " << x << "\n" << ScreenText(v);
  EXPECT_EQ(ScreenAttr(v, 5, 3), 0x1B) << "the other colours keep theirs";
}

INSTANTIATE_TEST_SUITE_P(Keys, HeaderColour, ::testing::Values(ColourCase{"saved", ""},
                                                               ColourCase{"then the default view", "Alt+F6"}),
                         [](const auto& info) { return std::string(*info.param.after ? "DefaultView" : "Saved"); });

// ------------------------------------------------------ columns on screen ---

struct WideFieldCase {
  const char* switches;
  int x0;  // width of the first column
};

class WideField : public Tour, public ::testing::WithParamInterface<WideFieldCase> {};

// A field wider than the screen gets the room right of the first column: it
// ends on the screen with its separator and the right arrow, and Alt+End
// brings its last character into view.
TEST_P(WideField, FitsRightOfTheFirstColumn) {
  const WideFieldCase& c = GetParam();
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"TEXT", 'C', 102}};  // 100 characters and their count
  for (int r = 1; r <= 30; ++r) spec.records.push_back(RecordBytes().CText(std::string(99, 'a') + "Z", 102));
  Put("w.dbf", spec);
  const int start = Look(s);
  Press(s, "Alt+End");
  const int end = Look(s);
  Run(std::string(c.switches) + "w.dbf");
  const ScriptScreen& a = Shot(s, start);
  const int last = 80 - 2;  // the separator's cell; the last cell stays blank
  EXPECT_EQ(ScreenChar(a, last, 2), kSeparator) << ScreenText(a);
  EXPECT_EQ(ScreenChar(a, last - 1, 1), kRightArrow) << HeaderLine(a);
  EXPECT_EQ(ScreenChar(a, c.x0, 2), 'a');
  const ScriptScreen& b = Shot(s, end);
  EXPECT_EQ(ScreenChar(b, last - 1, 2), 'Z') << ScreenText(b);
  EXPECT_EQ(ScreenChar(b, last, 2), kSeparator);
}

INSTANTIATE_TEST_SUITE_P(Switches, WideField,
                         ::testing::Values(WideFieldCase{"", 2}, WideFieldCase{"/N ", 5}),
                         [](const auto& info) { return std::string(*info.param.switches ? "RecordNumbers" : "Plain"); });

// Four fields of 38 characters (40 bytes with the count): two columns of 39
// cells fill an 80-cell line.
TableSpec FourColumns() { return ColumnsTable({"A", "B", "C", "D"}, 40, 5); }

struct ColumnCase {
  const char* what;
  const char* keys;
  int field;                            // current field afterwards
  std::vector<std::string> titles;      // header afterwards
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.what; }

class ColumnKeys : public Tour, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnKeys, KeepTheCurrentColumnInView) {
  const ColumnCase& c = GetParam();
  Put("c.dbf", FourColumns());
  Press(s, c.keys);
  const int shot = Look(s);
  Run("c.dbf");
  const ScriptScreen& v = Shot(s, shot);
  EXPECT_EQ(FieldOf(v), c.field) << ScreenText(v);
  EXPECT_EQ(Titles(v), c.titles) << HeaderLine(v);
  EXPECT_GE(CurrentCellX(v), 2) << "the current cell is on the screen";
}

INSTANTIATE_TEST_SUITE_P(Keys, ColumnKeys, ::testing::Values(
    ColumnCase{"Ctrl+Right on the last column of the window moves the window on", "Right Ctrl+Right", 2,
               {"C", "B"}},
    ColumnCase{"Ctrl+Right twice carries the column to the end", "Right Ctrl+Right Ctrl+Right", 2, {"D", "B"}},
    ColumnCase{"Ctrl+Left on the first column of the window keeps it first", "Right Right Left Ctrl+Left", 2,
               {"B", "A"}},
    ColumnCase{"Ctrl+Left at the start of the order does nothing", "Ctrl+Left", 1, {"A", "B"}},
    ColumnCase{"Ctrl+Right at the end of the order does nothing", "End Ctrl+Right", 4, {"D"}},
    ColumnCase{"one hidden column comes back in place of the first visible one",
               "Right Right Left Shift+Del Shift+Ins", 2, {"B", "C"}},
    ColumnCase{"one hidden column comes back in place of the current one", "Right Shift+Del Shift+Ins", 2,
               {"A", "B"}},
    ColumnCase{"the head restored at the start", "Shift+Del Shift+Ins", 1, {"A", "B"}}));

// ------------------------------------------------------------- resizing ---

struct ShrinkCase {
  const char* what;
  const char* switches;
  const char* keys;
  int width;  // the narrow console
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.what; }

class ShrinkAndGrow : public Tour, public ::testing::WithParamInterface<ShrinkCase> {};

// A console narrower than the first column shows no column; grown again, it
// shows the same window with the same current column.
TEST_P(ShrinkAndGrow, KeepsTheCurrentColumn) {
  const ShrinkCase& c = GetParam();
  Put("t.dbf", ColumnsTable({"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13",
                             "F14", "F15"},
                            6, 30));
  Press(s, c.keys);
  const int before = Look(s);
  Resize(s, c.width, 25);
  Resize(s, 80, 25);
  const int after = Look(s);
  Press(s, "Right");
  const int right = Look(s);
  Run(std::string(c.switches) + "t.dbf");
  const ScriptScreen& a = Shot(s, before);
  const ScriptScreen& b = Shot(s, after);
  EXPECT_EQ(FieldOf(b), FieldOf(a)) << ScreenText(b);
  EXPECT_EQ(HeaderLine(b), HeaderLine(a));
  EXPECT_EQ(CurrentCellX(b), CurrentCellX(a));
  EXPECT_EQ(FieldOf(Shot(s, right)), FieldOf(a) + 1);
}

INSTANTIATE_TEST_SUITE_P(Consoles, ShrinkAndGrow, ::testing::Values(
    ShrinkCase{"first field, one cell wide", "", "", 1},
    ShrinkCase{"third field, one cell wide", "", "Right Right", 1},
    ShrinkCase{"record numbers, narrower than their column", "/N ", "Right", 3}));

struct FillCase {
  const char* what;
  int records;
  const char* keys;
  int height;       // the console afterwards
  int top, cursorRecord, cursorRow, rows;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }

class FilledWindow : public Tour, public ::testing::WithParamInterface<FillCase> {};

// A window that would show one record above blank rows shows the records
// before it too, the last one on the last row, the cursor on its record.
TEST_P(FilledWindow, EndsOnTheLastRow) {
  const FillCase& c = GetParam();
  Put("t.dbf", PeopleTable(c.records));
  Press(s, c.keys);
  if (c.height != 25) Resize(s, 80, c.height);
  const int shot = Look(s);
  Run("/N t.dbf");
  const ScriptScreen& v = Shot(s, shot);
  EXPECT_EQ(RowNumber(v, 0), c.top) << ScreenText(v);
  EXPECT_EQ(CursorRecordOf(v), c.cursorRecord);
  EXPECT_EQ(CursorRowOf(v), c.cursorRow);
  EXPECT_EQ(FilledRows(v), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Moves, FilledWindow, ::testing::Values(
    FillCase{"a taller console after the last record", 30, "Ctrl+PgDn", 40, 1, 30, 29, 30},
    FillCase{"a taller console than the records need", 100, "Ctrl+PgDn", 40, 64, 100, 36, 37},
    FillCase{"go to a record near the end", 100, "Alt+F8 9 5 Enter", 25, 79, 95, 16, 22},
    FillCase{"go to a record far from the end", 100, "Alt+F8 4 0 Enter", 25, 40, 40, 0, 22},
    FillCase{"the marked-only view placed on its last marks", 60,
             "Down Down Space Alt+F8 4 0 Enter Space Alt+F8 5 0 Enter Space Alt+F8 4 5 Enter F5", 25, 3, 40, 1,
             3}));

TEST_F(Tour, WiderConsoleTakesInTheColumnsLeftOfTheWindow) {
  Start(40, 25);
  Put("c.dbf", ColumnsTable({"A", "B", "C", "D"}, 15, 5));
  Press(s, "End");
  const int narrow = Look(s);
  Resize(s, 100, 25);
  const int wide = Look(s);
  Run("c.dbf");
  ASSERT_EQ(Titles(Shot(s, narrow)), (std::vector<std::string>{"C", "D"})) << HeaderLine(Shot(s, narrow));
  const ScriptScreen& v = Shot(s, wide);
  EXPECT_EQ(Titles(v), (std::vector<std::string>{"A", "B", "C", "D"})) << HeaderLine(v);
  EXPECT_EQ(FieldOf(v), 4) << "the current column stays";
}

// ----------------------------------------------------------------- title ---

struct PathCase {
  const char* what;
  const char* folder;  // "" for none
  const char* name;
  const char* shown;   // the start of the title
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class LongPath : public Tour, public ::testing::WithParamInterface<PathCase> {};

// A path too long for the title is shortened from the left; the code-page
// label and the marked count follow the name, and the indicator and the
// positions keep their places (five records, three fields, one marked).
TEST_P(LongPath, IsShortenedFromTheLeft) {
  const PathCase& c = GetParam();
  const std::string relative = *c.folder ? std::string(c.folder) + "/" + c.name : c.name;
  if (*c.folder) std::filesystem::create_directories(Path(c.folder));
  Put(relative, PeopleTable(5));
  Press(s, "Space");
  const int shot = Look(s);
  Run(relative);
  const std::string title = TitleLine(Shot(s, shot));
  EXPECT_EQ(title.rfind(c.shown, 0), 0u) << title;
  const std::string name = c.name;
  EXPECT_NE(title.find(name.substr(name.size() > 12 ? name.size() - 12 : 0) + " Win 1 "), std::string::npos) << title;
  EXPECT_NE(title.find("A!<>"), std::string::npos) << title;
  EXPECT_EQ(title.substr(72), "1/3 2/5") << title;
}

INSTANTIATE_TEST_SUITE_P(Paths, LongPath, ::testing::Values(
    PathCase{"a name that fits is shown whole", "", "people_of_the_north.dbf", " people_of_the_north.dbf Win"},
    PathCase{"a long name keeps its end", "", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn_end.dbf",
             " ...nnnnnnnnnnnnnnnn"},
    PathCase{"a long folder gives way to the name", "folder_with_a_very_long_name_that_takes_the_whole_title",
             "people.dbf", " .../people.dbf Win"},
    PathCase{"whole folders are kept where they fit", "a_long_first_folder_name_to_drop/second",
             "people_of_the_north.dbf", " .../second/people_of_the_north.dbf Win"}));

// ------------------------------------------------------------------ keys ---

TEST_F(Tour, CtrlEnterLeavesTheScreenAsItWas) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "Down");
  const int before = Look(s);
  Press(s, "Ctrl+Enter");
  const int after = Look(s);
  Run("/E t.dbf");
  EXPECT_EQ(ScreenText(Shot(s, after)), ScreenText(Shot(s, before)));
  EXPECT_TRUE(HasText(Shot(s, after), "1Help")) << "the browse screen is still open";
}

// ------------------------------------------------------------------ help ---

// The help file beside the plug-in module.
std::string HelpFile() {
  const std::filesystem::path module(TABULOR_PLUGIN_MODULE);
  std::ifstream in(module.parent_path() / "TabulorEng.hlf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Topic {
  std::string name;
  std::set<std::string> links;
};

std::vector<Topic> Topics(const std::string& hlf) {
  std::vector<Topic> topics;
  std::istringstream lines(hlf);
  const std::regex link("~[^~]*~@([^@]+)@");
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '@' && line != "@-" && line != "@+") {
      topics.push_back({line.substr(1), {}});
      continue;
    }
    if (topics.empty()) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), link); it != std::sregex_iterator(); ++it)
      topics.back().links.insert((*it)[1].str());
  }
  return topics;
}

// Every topic is reached from the browse screen's topic and from the
// contents, and leads back to them; every link names a topic.
TEST_F(Tour, HelpTopicsAreLinkedBothWays) {
  const std::vector<Topic> topics = Topics(HelpFile());
  ASSERT_GE(topics.size(), 2u);
  std::set<std::string> names;
  for (const Topic& t : topics) names.insert(t.name);
  auto find = [&](const char* name) -> const Topic& {
    for (const Topic& t : topics)
      if (t.name == name) return t;
    ADD_FAILURE() << "no topic " << name;
    return topics.front();
  };
  const Topic& functions = find("Functions");
  const Topic& contents = find("Contents");
  for (const Topic& t : topics) {
    if (t.name != "Functions") EXPECT_TRUE(functions.links.count(t.name)) << "Functions lacks " << t.name;
    if (t.name != "Contents") EXPECT_TRUE(contents.links.count(t.name)) << "Contents lacks " << t.name;
    if (t.name != "Functions" && t.name != "Contents")
      EXPECT_TRUE(t.links.count("Functions") && t.links.count("Contents")) << t.name << " leads nowhere back";
    for (const std::string& l : t.links) EXPECT_TRUE(names.count(l)) << t.name << " links to a missing " << l;
  }
}

// F1 on the grid opens the browse screen's topic; Shift+F1 in the help
// shows the contents, and a link there leads on.
TEST_F(Tour, HelpOpensOnTheGridAndReachesTheContents) {
  Start(80, 100);
  Put("t.dbf", PeopleTable(5));
  Press(s, "F1");
  const int functions = Look(s);
  Press(s, "Shift+F1");
  const int contents = Look(s);
  Press(s, "Tab Tab Enter");  // the second link: editing
  const int edit = Look(s);
  Press(s, "Esc");
  const int back = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, functions), "The browse screen")) << ScreenText(Shot(s, functions));
  EXPECT_TRUE(HasText(Shot(s, functions), "Alt+F1"));
  EXPECT_TRUE(HasText(Shot(s, contents), "switches may come before the name")) << ScreenText(Shot(s, contents));
  EXPECT_TRUE(HasText(Shot(s, edit), "Editing")) << ScreenText(Shot(s, edit));
  EXPECT_TRUE(HasText(Shot(s, back), "1Help")) << ScreenText(Shot(s, back));
}

// The keys the browse screen's topic must list, each on a line of its own
// whose description starts in the same column as the others.
TEST_F(Tour, HelpListsTheViewKeysInOneColumn) {
  Start(80, 100);
  Put("t.dbf", PeopleTable(5));
  Press(s, "F1");
  const int help = Look(s);
  Run("t.dbf");
  const ScriptScreen& h = Shot(s, help);
  std::set<int> columns;
  for (const char* key : {"Alt+F1 ", "Shift+F6 ", "Alt+F6 ", "Ctrl+F6 ", "Shift+F10 ", "Shift+Left ", "Up, Down "}) {
    int x = 0, y = 0;
    ASSERT_TRUE(ScreenFind(h, std::string("   ") + key, &x, &y)) << key << "\n" << ScreenText(h);
    int description = x + 3 + static_cast<int>(std::strlen(key));
    while (description < h.width && ScreenChar(h, description, y) == ' ') ++description;
    columns.insert(description);
  }
  EXPECT_EQ(columns.size(), 1u) << "descriptions start in one column";
  EXPECT_TRUE(HasText(h, "does not get through tmux")) << ScreenText(h);
  EXPECT_TRUE(HasText(h, "press Alt+* instead"));
}

// ------------------------------------------------------------ start-up ---

struct StartCase {
  const char* what;
  const char* argument;
  bool folder;          // make a folder of that name first
  const char* message;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class StartUp : public Tour, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, SaysWhyTheTableDoesNotOpen) {
  const StartCase& c = GetParam();
  if (c.folder) std::filesystem::create_directories(Path(c.argument));
  const int box = Look(s);
  Run(c.argument);
  const ScriptScreen& v = Shot(s, box);
  EXPECT_TRUE(HasText(v, c.argument)) << ScreenText(v);
  EXPECT_TRUE(HasText(v, c.message)) << ScreenText(v);
}

INSTANTIATE_TEST_SUITE_P(Names, StartUp, ::testing::Values(
    StartCase{"a name that leads to no file", "missing.dbf", false, "The table file does not exist"},
    StartCase{"a folder of that name", "folder.dbf", true, "Cannot open or create the file"}));

}  // namespace
