// F1 in every dialog, message box and menu of the plug-in opens the help
// topic that box names, in the help file of the host's language; and a run in
// Russian shows the Russian texts of the language file, the key bar with
// every label whole in its cell.
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/engine_heap.h"
#include "engine/index_build.h"
#include "hosts/core/host_settings.h"
#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"

using ::testing::HasSubstr;

namespace {

struct Language {
  const char* name;   // the host's language setting
  uint32_t oemPage;   // the OEM code page its files are written in
  const char* file;   // its help file beside the module
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

constexpr Language kEnglish{"English", 437, "TabulorEng.hlf"};
constexpr Language kRussian{"Russian", 866, "TabulorRus.hlf"};

// The host settings of the script's next run: the language and its code page.
void UseLanguage(const Script& s, const Language& language) {
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kHostSettingsKey, nullptr)) {
    PlatRegSetValue(key, "Language", kRegSz, language.name,
                    static_cast<uint32_t>(std::string(language.name).size() + 1));
    PlatRegSetValue(key, "OemCodePage", kRegDword, &language.oemPage, sizeof language.oemPage);
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
}

// The title (its "$" line without the highlight marks) of a topic of the
// help file beside the module, as the OEM bytes the help window shows.
std::string TopicTitle(const char* file, const std::string& topic) {
  const std::filesystem::path module(TABULOR_PLUGIN_MODULE);
  std::ifstream in(module.parent_path() / file, std::ios::binary);
  bool inTopic = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inTopic && !line.empty() && line[0] == '$') {
      std::string title;
      for (char c : line.substr(1))
        if (c != '#') title.push_back(c);
      return title.substr(title.find_first_not_of(' '));
    }
    inTopic = line == "@" + topic;
  }
  return "";
}

// Row y of the screen as OEM bytes.
std::string OemRow(const ScriptScreen& screen, int y) {
  std::string row;
  for (int x = 0; x < screen.width; ++x) row.push_back(static_cast<char>(ScreenChar(screen, x, y)));
  return row;
}

// The same text and the same cursor: a box drawn over a cell in place of
// its text differs by its cursor alone.
bool SameScreen(const ScriptScreen& a, const ScriptScreen& b) {
  return ScreenText(a) == ScreenText(b) && a.cursorVisible == b.cursorVisible && a.cursorX == b.cursorX &&
         a.cursorY == b.cursorY;
}

struct HelpCase {
  const char* box;          // what the keys open
  const char* table;        // "people" (five records), "indexed" (with a .cdx) or "empty"
  const char* commandLine;  // switches before the table's name
  const char* keys;         // the keys that open it, before F1
  const char* typed;        // then this text typed
  const char* thenKeys;     // and these keys
  const char* topic;        // the topic it names
};

const HelpCase kHelpCases[] = {
    {"the browse screen", "people", "", "", "", "", "Functions"},
    {"go to record", "people", "", "Alt+F8", "", "", "Contents"},
    {"column title", "people", "", "Shift+Enter", "", "", "Functions"},
    {"table information", "people", "", "F2", "", "", "Functions"},
    {"table information of an empty table", "empty", "/E ", "", "", "", "Functions"},
    {"settings", "people", "", "Alt+F1", "", "", "Config"},
    {"hidden columns menu", "people", "", "Shift+Del Shift+Del Shift+Ins", "", "", "Functions"},
    {"code table menu", "people", "", "Shift+F8", "", "", "Functions"},
    {"column totals menu", "people", "", "Ins F6", "", "", "Functions"},
    {"error box: no record marked", "people", "", "F6", "", "", "Functions"},
    {"error box: read-only table", "people", "", "Del", "", "", "Functions"},
    {"import input box", "people", "/E ", "Shift+F9", "", "", "Import"},
    {"import error box", "people", "/E ", "Shift+F9", "none", "Enter", "Import"},
    {"pack question", "people", "/E ", "Ctrl+F2", "", "", "Functions"},
    {"pack report", "people", "/E ", "Ctrl+F2 Enter", "", "", "Functions"},
    {"search", "people", "", "F7", "", "", "Search"},
    {"search report", "people", "", "F7", "zzz", "Enter", "Status"},
    {"replace", "people", "/E ", "Ctrl+F7", "", "", "Search"},
    {"replace report", "people", "/E ", "Ctrl+F7", "zzz", "Enter", "Status"},
    {"conditions", "people", "", "Alt+F7", "", "", "Cond"},
    {"export", "people", "", "F9", "", "", "Export"},
    {"export completion", "people", "", "F9 Enter", "", "", "Export"},
    {"in-place editor", "people", "/E ", "Enter", "", "", "Edit"},
    {"record editor", "people", "/E ", "F4", "", "", "Edit"},
    {"header editor", "people", "/E ", "Shift+F2", "", "", "Edit"},
    {"template report", "people", "", "Shift+F6", "", "", "Config"},
    {"no tag to follow", "people", "", "Alt+F2", "", "", "Functions"},
    {"order menu", "indexed", "", "Alt+F2", "", "", "Indexes"},
    {"index list", "indexed", "", "F2 Tab Enter", "", "", "Indexes"},
    {"rebuild question", "indexed", "/E ", "Alt+Shift+F2", "", "", "Indexes"},
};

// The structural index of NAME beside the table at path (byte 28 set).
void PutIndex(const std::string& path) {
  PlatHeap heap = PlatHeapCreate(1 << 16);
  SetEngineHeap(heap);
  DbfTable t{};
  const IndexTagSpec name = {"NAME", "NAME", nullptr, 0, 0, 0};
  ASSERT_FALSE(OpenFailed(OpenTable(t, path.c_str(), 0)));
  EXPECT_EQ(BuildIndexFile((path.substr(0, path.size() - 3) + "cdx").c_str(), kIndexCdx, t, "T", &name, 1, 1),
            kIndexOk);
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
}

class DialogHelp : public ScreenTest, public ::testing::WithParamInterface<Language> {};

TEST_P(DialogHelp, F1OpensTheTopicTheBoxNames) {
  const Language language = GetParam();
  for (const HelpCase& c : kHelpCases) {
    SCOPED_TRACE(c.box);
    Start(80, 30);
    UseLanguage(s, language);
    TableSpec table = std::string(c.table) == "empty" ? PeopleTable(0) : PeopleTable(5);
    table.tableFlags = std::string(c.table) == "indexed" ? 0x01 : 0x00;
    Put("t.dbf", table);
    if (std::string(c.table) == "indexed") PutIndex(Path("t.dbf"));
    const int box = Look(s);
    Press(s, c.keys);
    Type(s, c.typed);
    Press(s, c.thenKeys);
    const int opened = Look(s);
    Press(s, "F1");
    const int help = Look(s);
    Run(std::string(c.commandLine) + "t.dbf");
    const std::string title = TopicTitle(language.file, c.topic);
    ASSERT_NE(title, "") << language.file << " has no topic " << c.topic;
    if (*c.keys) EXPECT_FALSE(SameScreen(Shot(s, opened), Shot(s, box))) << "the keys opened nothing";
    EXPECT_THAT(ScreenLine(Shot(s, help), 0), HasSubstr("Help - Tabulor")) << ScreenText(Shot(s, help));
    EXPECT_NE(OemRow(Shot(s, help), 1).find(title), std::string::npos)
        << "not the topic " << c.topic << ":\n" << ScreenText(Shot(s, help));
  }
}

TEST_P(DialogHelp, F1InTheConfigurationMenuDialogOpensTheSettingsTopic) {
  const Language language = GetParam();
  UseLanguage(s, language);
  Press(s, "F1");
  const int help = Look(s);
  RunConfigure(s);
  EXPECT_NE(OemRow(Shot(s, help), 1).find(TopicTitle(language.file, "Config")), std::string::npos)
      << ScreenText(Shot(s, help));
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogHelp, ::testing::Values(kEnglish, kRussian),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, ARunInRussianShowsTheRussianTextsWithEveryKeyLabelWhole) {
  UseLanguage(s, kRussian);
  Put("t.dbf", PeopleTable(5));
  const int grid = Look(s);
  Press(s, "Ins");
  const int marked = Look(s);
  Press(s, "F2");
  const int info = Look(s);
  Run("t.dbf");
  const std::string bar = ScreenLine(Shot(s, grid), 24);
  for (const char* label : {"1Помощь", "2Инфо", "3Далее", "4Правка", "6Итоги", "7Поиск", "9Экспрт", "10Выход"})
    EXPECT_THAT(bar, HasSubstr(label));
  EXPECT_THAT(ScreenLine(Shot(s, marked), 24), HasSubstr("5Помеч."));
  EXPECT_TRUE(HasText(Shot(s, info), "Сведения о таблице")) << ScreenText(Shot(s, info));
  EXPECT_TRUE(HasText(Shot(s, info), "Длина заголовка"));
}

}  // namespace
