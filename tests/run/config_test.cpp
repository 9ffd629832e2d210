// The configuration dialog as a user meets it, from the host's configuration
// menu and from Alt+F1 on the browse screen: what it shows of the stored
// settings (or of none), what Save writes, that Cancel and Esc write nothing,
// and the warning boxes that stand in for it when the registry key or the
// memory is refused. The host has six code tables (KOI8-R … ISO-8859-1).
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"

namespace {

using ConfigTest = ScreenTest;

const std::string kNul(1, '\0');

// Keys from the dialog's first item (the code-page list, focused at start).
constexpr const char* kSave = "Shift+Tab Shift+Tab Enter";  // back round to Save
constexpr const char* kToSeparator = "Tab Tab Tab";
constexpr const char* kToMaskChars = "Tab Tab Tab Tab Tab";
constexpr const char* kToColours = "Tab Tab Tab Tab Tab Tab Tab Tab";

// The dialog (54 x 21) centred on the 80 x 25 console.
constexpr int kLeft = 13, kTop = 2;

// The OEM bytes of width cells at (x, y) inside the dialog, trailing blanks cut.
std::string Cells(const ScriptScreen& screen, int x, int y, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) text.push_back(static_cast<char>(ScreenChar(screen, kLeft + x + i, kTop + y)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The two entries of the code-page list, dropped down below it: "Win|Dos".
std::string CodeDefaultEntries(const ScriptScreen& screen) {
  return Cells(screen, 6, 4, 3) + "|" + Cells(screen, 6, 5, 3);
}

// What the dialog shows of the settings, the code-page list aside.
struct Shown {
  bool showRecNum, showMemoFull, autoSave;
  std::string separator, maskChars, colours, codeTable, memoList;  // OEM
  bool indexStale = false, indexFlag = false;
};

void ExpectShown(const ScriptScreen& d, const Shown& e) {
  const auto check = [](bool on, const char* label) { return std::string(on ? "[x] " : "[ ] ") + label; };
  EXPECT_TRUE(HasText(d, check(e.showRecNum, "Show record numbers"))) << ScreenText(d);
  EXPECT_TRUE(HasText(d, check(e.showMemoFull, "Edit memos full screen")));
  EXPECT_TRUE(HasText(d, check(e.autoSave, "Save the view when leaving")));
  EXPECT_TRUE(HasText(d, check(e.indexStale, "Accept a change an index cannot follow")));
  EXPECT_TRUE(HasText(d, check(e.indexFlag, "and clear the table's index flag")));
  EXPECT_EQ(Cells(d, 5, 5, 3), e.separator);
  EXPECT_EQ(Cells(d, 5, 7, 3), e.maskChars);
  EXPECT_EQ(Cells(d, 13, 14, 36), e.colours);
  EXPECT_EQ(Cells(d, 13, 15, 36), e.codeTable);
  EXPECT_EQ(Cells(d, 13, 16, 36), e.memoList);
}

// The eleven values in the order Save writes them.
struct Written {
  uint32_t codeDefault, showRecNum, showMemoFull;
  std::string separator;
  uint32_t autoSave, indexStale, indexFlag;
  std::string maskChars, colours;
  uint32_t codeTable;
  std::string memoList;
};

std::map<std::string, StoredValue> Saved(const Written& w) {
  return {{"CodeDefault", DwordValue(w.codeDefault)}, {"ShowRecNum", DwordValue(w.showRecNum)},
          {"ShowMemoFull", DwordValue(w.showMemoFull)}, {"ExpSep", TextValue(w.separator)},
          {"AutoSave", DwordValue(w.autoSave)},       {"IndexStale", DwordValue(w.indexStale)},
          {"IndexFlag", DwordValue(w.indexFlag)},     {"MaskChar", TextValue(w.maskChars)},
          {"Colors", TextValue(w.colours)},           {"CodeTable", DwordValue(w.codeTable)},
          {"MemExt", TextValue(w.memoList)}};
}

TEST_F(ConfigTest, FirstUseShowsTheDefaultsAndSaveWritesAllElevenValues) {
  const int dialog = Look(s);
  Press(s, "Enter");  // the first list drops down
  const int list = Look(s);
  Press(s, "Esc");
  Press(s, kSave);
  EXPECT_EQ(RunConfigure(s), 0) << s.error;

  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "═ Tabulor ═")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, "Charset of tables"));
  EXPECT_TRUE(HasText(d, "[ Save ] [ Cancel ]"));
  // The separator B3h is the OEM vertical line.
  ExpectShown(d, {false, false, false, "\xB3", "?%", "", "Current Windows Code Table", "D:E"});
  EXPECT_EQ(CodeDefaultEntries(Shot(s, list)), "Win|Dos") << ScreenText(Shot(s, list));
  EXPECT_EQ(DialogSettings(s), Saved({1, 0, 0, "\xB3", 0, 0, 0, "?%", "", 0, "D:E"}));
}

TEST_F(ConfigTest, TheBuildLineNamesTheWeekdayOfItsDate) {
  const int dialog = Look(s);
  RunConfigure(s);
  const std::string line = Cells(Shot(s, dialog), 5, 12, 40);
  // std::regex: GoogleTest's own expressions on Windows have no brackets.
  ASSERT_TRUE(std::regex_match(
      line, std::regex("Build: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}")))
      << line;
  using namespace std::chrono;
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  unsigned month = 1;
  while (month <= 12 && line.compare(11, 3, months[month - 1]) != 0) ++month;
  const year_month_day date{year{std::stoi(line.substr(27, 4))}, std::chrono::month{month},
                            day{static_cast<unsigned>(std::stoi(line.substr(15, 2)))}};
  ASSERT_TRUE(date.ok()) << line;
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  EXPECT_EQ(line.substr(7, 3), days[weekday{sys_days{date}}.c_encoding()]) << line;
}

TEST_F(ConfigTest, StoredValuesAreShownAndEditsAreSaved) {
  PutSetting(s, "CodeDefault", DwordValue(0));
  PutSetting(s, "ShowRecNum", DwordValue(1));
  PutSetting(s, "ShowMemoFull", DwordValue(5));  // any nonzero value is on
  PutSetting(s, "ExpSep", TextValue(";"));
  PutSetting(s, "AutoSave", DwordValue(1));
  PutSetting(s, "IndexStale", DwordValue(1));
  PutSetting(s, "MaskChar", TextValue("#"));  // one character: the second shows as %
  PutSetting(s, "Colors", TextValue("c1F"));
  PutSetting(s, "CodeTable", DwordValue(3));
  PutSetting(s, "MemExt", TextValue("DBT:FPT"));
  const int dialog = Look(s);
  Press(s, "Enter");
  const int list = Look(s);
  // Keep "Dos", switch every check box, and give new texts.
  Press(s, "Esc Tab Space Tab Space Tab Ctrl+Y");
  Type(s, "|");
  Press(s, "Tab Space Tab Ctrl+Y");
  Type(s, "*!");
  Press(s, "Tab Space Tab Space Tab Ctrl+Y");
  Type(s, "a07");
  Press(s, "Tab Enter Home Enter Tab Ctrl+Y");  // the Windows conversion
  Type(s, "MEM");
  Press(s, "Enter");
  RunConfigure(s);

  const ScriptScreen& d = Shot(s, dialog);
  ExpectShown(d, {true, true, true, ";", "#%", "c1F", "CP1251", "DBT:FPT", true, false});
  EXPECT_EQ(CodeDefaultEntries(Shot(s, list)), "Alt|Dos") << ScreenText(Shot(s, list));
  EXPECT_EQ(DialogSettings(s), Saved({0, 0, 0, "|", 0, 0, 1, "*!", "a07", 0, "MEM"}));
}

// What Save stores for a typed separator or pair of wildcard characters.
struct TypedCase {
  const char* field;  // "ExpSep" or "MaskChar"
  const char* typed;
  std::string stored;  // with the terminator
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.field << " \"" << c.typed << "\""; }

class TypedText : public ScreenTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, IsStoredByTheFieldsRules) {
  const TypedCase& c = GetParam();
  PutSetting(s, "ExpSep", TextValue(","));
  PutSetting(s, "MaskChar", TextValue("#*"));
  Press(s, std::strcmp(c.field, "ExpSep") == 0 ? kToSeparator : kToMaskChars);
  Press(s, "Ctrl+Y");
  Type(s, c.typed);
  Press(s, "Enter");  // in an edit field Enter presses Save
  RunConfigure(s);
  const auto value = GetSetting(s, c.field);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, kRegSz);
  EXPECT_EQ(value->bytes, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, TypedText, ::testing::Values(
    TypedCase{"ExpSep", "", "\xB3" + kNul},
    TypedCase{"ExpSep", "B3", "\xB3" + kNul},
    TypedCase{"ExpSep", "b3", "\xB3" + kNul},
    TypedCase{"ExpSep", "b3x", "\xB3" + kNul},
    TypedCase{"ExpSep", "B", "B" + kNul},
    TypedCase{"ExpSep", "3B", "3B" + kNul},
    TypedCase{"ExpSep", " ", " " + kNul},
    TypedCase{"ExpSep", ", ", ", " + kNul},
    TypedCase{"ExpSep", "abc", "ab" + kNul},
    TypedCase{"MaskChar", "", "?%" + kNul},
    TypedCase{"MaskChar", "x", "x%" + kNul},
    TypedCase{"MaskChar", "xy", "xy" + kNul},
    TypedCase{"MaskChar", "xyz", "xy" + kNul}));

TEST_F(ConfigTest, ColourTextIsCutTo255CharactersWithItsTerminator) {
  const std::string typed = "a1F" + std::string(297, 'x');
  Press(s, kToColours);
  Type(s, typed);
  Press(s, "Enter");
  RunConfigure(s);
  const auto colours = GetSetting(s, "Colors");
  ASSERT_TRUE(colours);
  EXPECT_EQ(colours->bytes, typed.substr(0, 255) + kNul);
}

TEST_F(ConfigTest, LongStoredTextsAreShownAsTheRunUsesThemAndKeptThatWay) {
  const std::string colours = "b4F" + std::string(300, 'y');
  const std::string memoList = std::string(280, 'M');
  PutSetting(s, "Colors", TextValue(colours));
  PutSetting(s, "MemExt", {kRegSz, memoList});  // stored without a terminator
  PutSetting(s, "ExpSep", TextValue("abc"));     // the run separates with "ab"
  const int dialog = Look(s);
  Press(s, kSave);
  RunConfigure(s);
  EXPECT_EQ(Cells(Shot(s, dialog), 5, 5, 3), "ab");
  EXPECT_EQ(GetSetting(s, "ExpSep"), TextValue("ab"));
  EXPECT_EQ(GetSetting(s, "Colors")->bytes, colours.substr(0, 255) + kNul);
  EXPECT_EQ(GetSetting(s, "MemExt")->bytes, memoList.substr(0, 255) + kNul);
}

// A stored code table: the entry shown in the code-table list, the first
// entry of the code-page list, and the code table saved without a change.
struct CodeTableCase {
  uint32_t codeTable;
  uint32_t codeDefault;
  const char* shown;
  const char* entries;  // of the code-page list
  uint32_t saved;
};

void PrintTo(const CodeTableCase& c, std::ostream* os) { *os << "CodeTable " << c.codeTable; }

class StoredCodeTable : public ScreenTest, public ::testing::WithParamInterface<CodeTableCase> {};

TEST_P(StoredCodeTable, IsShownWhenTheHostHasIt) {
  const CodeTableCase& c = GetParam();
  PutSetting(s, "CodeTable", DwordValue(c.codeTable));
  PutSetting(s, "CodeDefault", DwordValue(c.codeDefault));
  const int dialog = Look(s);
  Press(s, "Enter");
  const int list = Look(s);
  Press(s, "Esc");
  Press(s, kSave);
  RunConfigure(s);
  EXPECT_EQ(Cells(Shot(s, dialog), 13, 15, 36), c.shown);
  EXPECT_EQ(CodeDefaultEntries(Shot(s, list)), c.entries) << ScreenText(Shot(s, list));
  EXPECT_EQ(GetSetting(s, "CodeTable"), DwordValue(c.saved));
  EXPECT_EQ(GetSetting(s, "CodeDefault"), DwordValue(c.codeDefault == 0 ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredCodeTable, ::testing::Values(
    CodeTableCase{1, 1, "KOI8-R", "Alt|Dos", 1},
    CodeTableCase{6, 0, "ISO-8859-1", "Alt|Dos", 6},       // the last host table
    CodeTableCase{7, 1, "Current Windows Code Table", "Win|Dos", 0},  // beyond the list
    CodeTableCase{7, 0, "Current Windows Code Table", "Win|Dos", 0},
    CodeTableCase{0xFFFFFFFF, 2, "Current Windows Code Table", "Win|Dos", 0}));

// The keys that leave the dialog without saving, after changes in it.
class LeavingUnsaved : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeavingUnsaved, WritesNothing) {
  PutSetting(s, "ShowRecNum", DwordValue(0));
  PutSetting(s, "ExpSep", TextValue(","));
  PutSetting(s, "Colors", TextValue("a1F"));
  const auto before = DialogSettings(s);
  Press(s, "Tab Space Tab Tab Ctrl+Y");
  Type(s, ";");
  Press(s, GetParam());
  const int after = Look(s);
  RunConfigure(s);
  EXPECT_FALSE(HasText(Shot(s, after), "Charset of tables")) << "the dialog closed";
  EXPECT_EQ(DialogSettings(s), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingUnsaved, ::testing::Values("Esc", "Shift+Tab Shift+Tab Shift+Tab Shift+Tab Enter"));

TEST_F(ConfigTest, FirstUseLeftUnsavedStoresNoValue) {
  Press(s, "Tab Space Esc");
  RunConfigure(s);
  EXPECT_TRUE(DialogSettings(s).empty());
}

TEST_F(ConfigTest, AltF1AppliesTheSavedSettingsToTheBrowseScreen) {
  Put("t.dbf", PeopleTable(5));
  const int before = Look(s);
  Press(s, "Alt+F1");
  Press(s, "Enter Down Enter");  // "Dos"
  Press(s, "Tab Space");         // record numbers
  Press(s, "Enter");             // on a check box Enter presses Save
  const int saved = Look(s);
  Press(s, "Alt+F1 Tab Space Esc");
  const int cancelled = Look(s);
  Run("t.dbf");
  const ScriptScreen& a = Shot(s, before);
  EXPECT_EQ(TitleLine(a).substr(7, 3), "Win") << TitleLine(a);
  EXPECT_EQ(RowNumber(a, 0), 0) << "no record numbers";
  const ScriptScreen& b = Shot(s, saved);
  EXPECT_EQ(TitleLine(b).substr(7, 3), "Dos") << ScreenText(b);
  EXPECT_EQ(RowNumber(b, 0), 1);
  EXPECT_EQ(RowNumber(b, 4), 5);
  EXPECT_EQ(ScreenText(Shot(s, cancelled)), ScreenText(b)) << "Esc changed nothing";
  EXPECT_EQ(GetSetting(s, "ShowRecNum"), DwordValue(1));
}

TEST_F(ConfigTest, F1ShowsTheSettingsHelp) {
  Press(s, "F1");
  const int help = Look(s);
  RunConfigure(s);
  EXPECT_TRUE(HasText(Shot(s, help), "Settings")) << ScreenText(Shot(s, help));
  EXPECT_TRUE(HasText(Shot(s, help), "Separator of text exports"));
}

TEST_F(ConfigTest, ARegistryThatCannotBeOpenedIsReportedInsteadOfTheDialog) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the script's settings are a registry key of its own, which no path can refuse";
#endif
  std::ofstream(Path("file")) << "not a folder";
  s.registry = Path("file/registry.reg");
  const int box = Look(s);
  EXPECT_EQ(RunConfigure(s), 0) << s.error;
  const ScriptScreen& b = Shot(s, box);
  EXPECT_TRUE(HasText(b, "Error")) << ScreenText(b);
  EXPECT_TRUE(HasText(b, "Cannot open the settings in the registry"));
  EXPECT_FALSE(HasText(b, "Charset of tables"));
}

// The k-th allocation refused: the heap itself (nothing is shown), or the
// code-table list (the memory error instead of the dialog).
TEST_F(ConfigTest, RefusedMemoryShowsNoDialogAndWritesNothing) {
#if defined(_WIN32)
  GTEST_SKIP() << "Tabulor.dll holds its own copy of the platform layer: the test program's fault seam "
                  "does not reach its heap";
#endif
  const struct {
    uint32_t k;
    const char* shown;
  } cases[] = {{1, nullptr}, {2, "Not enough memory"}};
  for (const auto& c : cases) {
    Start();
    const int box = Look(s);
    Press(s, "Enter");
    PlatArmFault(kFaultAlloc, c.k, kFaultFailOnce);
    EXPECT_EQ(RunConfigure(s), 0);
    PlatDisarmFaults();
    const ScriptScreen& b = Shot(s, box);
    EXPECT_FALSE(HasText(b, "Charset of tables")) << c.k << "\n" << ScreenText(b);
    if (c.shown) EXPECT_TRUE(HasText(b, c.shown)) << ScreenText(b);
    else EXPECT_EQ(ScreenText(b).find_first_not_of(" \n"), std::string::npos) << ScreenText(b);
    EXPECT_TRUE(DialogSettings(s).empty());
  }
}

}  // namespace
