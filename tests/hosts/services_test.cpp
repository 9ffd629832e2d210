// The host's services: the editor bridge, code tables, the standard
// functions, the language file, console text with the plug-in's Esc
// polling, the help viewer, key names and UTF-8 text from outside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "hosts/core/host_codepages.h"
#include "hosts/core/key_names.h"
#include "platform/platform.h"
#include "tests/hosts/dialog_harness.h"
#include "tests/hosts/probe_session.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string ReadOem(const char* path) {
  std::string bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

TEST(Editor, QueuedEditIsSavedAndTheDeleteOnCloseFileGoesAfterTheCall) {
  static char name[260];
  static int answers[3];
  static std::string seenAfterSave;
  static bool existedAfterCall;
  Script s = ProbeScript();
  QueueEdit(s, "new text\r\n");
  QueueEdit(s, "new text\r\n");  // saved unchanged: not a changed save
  RunScenario(s, [](const PluginStartupInfo& info) {
    info.FSF->MkTemp(name, "memo");
    if (FILE* f = std::fopen(name, "wb")) {
      std::fputs("old text", f);
      std::fclose(f);
    }
    answers[0] = info.Editor(name, "Memo\xC4" "1", 0, 0, -1, 24, 0x208, 0, 1);
    seenAfterSave = ReadOem(name);
    answers[1] = info.Editor(name, "Memo", 0, 0, -1, 24, 0x208, 0, 1);
    answers[2] = info.Editor(name, "Memo", 0, 0, -1, 24, 0x208, 0, 1);  // nothing queued
    existedAfterCall = PlatFileExists(name);
  });
  EXPECT_THAT(answers, ElementsAre(1, 2, 2));
  EXPECT_EQ(seenAfterSave, "new text\r\n");
  EXPECT_TRUE(existedAfterCall);
  EXPECT_FALSE(PlatFileExists(name));  // removed once OpenPlugin returned
  ASSERT_EQ(s.editorCalls.size(), 3u);
  EXPECT_EQ(s.editorCalls[0].original, "old text");
  EXPECT_EQ(s.editorCalls[0].title, "Memo─1");
  EXPECT_EQ(s.editorCalls[0].flags, 0x208u);
}

TEST(CodeTables, ListComesFromTheSettingsAndEndsWithMinusOne) {
  static std::vector<std::string> names;
  static int past;
  Script s = ProbeScript();
  SetHostText(s, "CodeTables", "KOI8-R;NO-SUCH-CHARSET;ISO-8859-5");
  RunScenario(s, [](const PluginStartupInfo& info) {
    CharTableSet set;
    for (int n = 0; info.CharTable(n, reinterpret_cast<char*>(&set), sizeof set) == n; ++n)
      names.push_back(set.TableName);
    past = info.CharTable(static_cast<int>(names.size()), reinterpret_cast<char*>(&set), sizeof set);
  });
  EXPECT_THAT(names, ElementsAre("KOI8-R", "ISO-8859-5"));
  EXPECT_EQ(past, -1);
}

TEST(CodeTables, RoundTripKeepsTheBytesBothCodePagesHave) {
  static CharTableSet koi;
  static unsigned char upperA, upperCyrillic;
  Script s = ProbeScript();
  SetHostNumber(s, "OemCodePage", 866);
  SetHostText(s, "CodeTables", "KOI8-R");
  RunScenario(s, [](const PluginStartupInfo& info) {
    info.CharTable(0, reinterpret_cast<char*>(&koi), sizeof koi);
    upperA = static_cast<unsigned char>(info.FSF->LUpper('a'));
    upperCyrillic = static_cast<unsigned char>(info.FSF->LUpper(0xA0));  // CP866 small a
  });
  // CP866 0x80 is the capital A of Cyrillic, KOI8-R 0xE1.
  EXPECT_EQ(koi.EncodeTable[0x80], 0xE1);
  EXPECT_EQ(koi.DecodeTable[0xE1], 0x80);
  int both = 0;
  for (int o = 0; o < 256; ++o) {
    const unsigned char t = koi.EncodeTable[o];
    if (koi.DecodeTable[t] == o) ++both;
  }
  EXPECT_GE(both, 128 + 66 + 30);  // ASCII, the Cyrillic letters and box drawing
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(koi.DecodeTable[koi.EncodeTable[b]], b);
  EXPECT_EQ(koi.UpperTable[0xC1], 0xE1);  // KOI8-R small a to capital A
  EXPECT_EQ(koi.LowerTable[0xE1], 0xC1);
  EXPECT_EQ(upperA, 'A');
  EXPECT_EQ(upperCyrillic, 0x80);
}

TEST(StandardFunctions, TextHelpersWorkInPlace) {
  static char formatted[64], unquoted[64], trimmed[64], right[64], upper[64], buf[8];
  Script s = ProbeScript();
  SetHostNumber(s, "OemCodePage", 866);
  RunScenario(s, [](const PluginStartupInfo& info) {
    info.FSF->sprintf(formatted, "%02X/%lu/%s", 0x3A, 42ul, "x");
    std::strcpy(unquoted, "\"C:\\my data\\t.dbf\"");
    info.FSF->Unquote(unquoted);
    std::strcpy(trimmed, "  both  ");
    info.FSF->Trim(trimmed);
    std::strcpy(right, "  right  ");
    info.FSF->RTrim(right);
    std::strcpy(upper, "abc\xA0\xAF");  // Latin and CP866 Cyrillic small letters
    info.FSF->LStrupr(upper);
    std::memcpy(buf, "xyz\xE0", 4);
    info.FSF->LUpperBuf(buf, 2);
  });
  EXPECT_STREQ(formatted, "3A/42/x");
  EXPECT_STREQ(unquoted, "C:\\my data\\t.dbf");
  EXPECT_STREQ(trimmed, "both");
  EXPECT_STREQ(right, "  right");
  EXPECT_STREQ(upper, "ABC\x80\x8F");
  EXPECT_EQ(std::string(buf, 4), "XYz\xE0");
}

TEST(StandardFunctions, MkTempGivesUniqueFreshNamesWithThePrefix) {
  static std::vector<std::string> names;
  Script s = ProbeScript();
  RunScenario(s, [](const PluginStartupInfo& info) {
    for (int i = 0; i < 200; ++i) {
      char name[260];
      ASSERT_NE(info.FSF->MkTemp(name, "memo"), nullptr);
      names.push_back(name);
      if (i == 0)  // a name already used on disk is not given again
        if (FILE* f = std::fopen(name, "wb")) std::fclose(f);
    }
  });
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const std::string& n : names) {
    EXPECT_THAT(n, HasSubstr("memo"));
    EXPECT_FALSE(n != names[0] && PlatFileExists(n.c_str())) << n;
  }
  std::remove(names[0].c_str());
}

TEST(StandardFunctions, ClipboardKeepsTheTextForTheTest) {
  static char* pasted;
  Script s = ProbeScript();
  RunScenario(s, [](const PluginStartupInfo& info) {
    info.FSF->CopyToClipboard("field text");
    pasted = info.FSF->PasteFromClipboard();
  });
  EXPECT_EQ(s.clipboard, "field text");
  EXPECT_STREQ(pasted, "field text");
  std::free(pasted);
}

TEST(Language, MessagesComeFromTheFileOfTheChosenLanguage) {
  static std::vector<std::string> english;
  static std::string russian, missing;
  Script s = ProbeScript();
  RunScenario(s, [](const PluginStartupInfo& info) {
    for (int i = 0; i < 4; ++i) english.push_back(info.GetMsg(info.ModuleNumber, i));
    missing = info.GetMsg(info.ModuleNumber, 99);
  });
  EXPECT_THAT(english, ElementsAre("Probe title", "Say \"hello\"", "  indented, trimmed  ", "Tab\there"));
  EXPECT_EQ(missing, "");
  EXPECT_THAT(ScreenText(s.last), HasSubstr("Message 99 not found"));

  Script r = ProbeScript();
  SetHostText(r, "Language", "Russian");
  RunScenario(r, [](const PluginStartupInfo& info) { russian = info.GetMsg(info.ModuleNumber, 0); });
  EXPECT_EQ(russian, "Probe in Russian");
}

TEST(Language, NoHostSettingOutlivesItsScript) {
  // A default script, one with its own language and OEM code page, and a
  // default one again: the last must behave like the first.
  static int run;
  static uint32_t oem82[3];
  static std::string title[3];
  const Scenario look = [](const PluginStartupInfo& info) {
    oem82[run] = HostOemToUnicode(0x82);
    title[run] = info.GetMsg(info.ModuleNumber, 0);
  };
  for (run = 0; run < 3; ++run) {
    Script s = ProbeScript();
    if (run == 1) {
      SetHostText(s, "Language", "Russian");
      SetHostNumber(s, "OemCodePage", 866);
    }
    RunScenario(s, look);
  }
  EXPECT_EQ(title[0], "Probe title");
  EXPECT_EQ(title[1], "Probe in Russian");
  EXPECT_EQ(oem82[1], 0x412u);  // Cyrillic Ve in code page 866
  EXPECT_EQ(title[2], title[0]);
  EXPECT_EQ(oem82[2], oem82[0]);
}

TEST(Console, TextDrawsFlushShowsAndEscPollingReadsTheSameQueue) {
  static int pending, read;
  static PlatInputEvent events[4];
  static int width, height;
  Script s = ProbeScript();
  Press(s, "a Esc");
  const int after = Look(s);
  RunScenario(s, [](const PluginStartupInfo& info) {
    info.Text(0, 24, 0x1F, "Working");
    info.Text(0, 0, 0, nullptr);
    PlatConsoleSize(&width, &height);
    pending = PlatConsolePendingEvents();
    read = PlatConsoleReadEvents(events, 4);
    static const char* const lines[] = {"Done", "OK"};
    info.Message(info.ModuleNumber, 0, nullptr, lines, 2, 1);
  });
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 25);
  EXPECT_EQ(pending, 2);
  ASSERT_EQ(read, 2);
  EXPECT_EQ(events[0].character, 'a');
  EXPECT_EQ(events[1].eventType, kKeyEvent);
  EXPECT_EQ(events[1].virtualKey, 27);
  EXPECT_EQ(events[1].keyDown, 1);
  EXPECT_EQ(ScreenLine(Shot(s, after), 24), "Working");
  EXPECT_EQ(ScreenAttr(Shot(s, after), 0, 24), 0x1F);
}

TEST(Console, PollingInADialogProcedureTakesWhatItReadAndTheDialogGetsTheRest) {
  static int pending, read, width, height;
  static PlatInputEvent events[2];
  Script s = ProbeScript();
  s.width = 100;
  s.height = 30;
  DialogRun run;
  run.items = {Item(DI_DOUBLEBOX, 3, 1, 36, 8, "Form"), Item(DI_EDIT, 5, 3, 30, 3, "")};
  run.hook = [](HANDLE, int msg, int, HostLong p2, HostLong* answer) {
    if (msg != DN_KEY || p2 != KEY_F5) return false;
    PlatConsoleSize(&width, &height);
    pending = PlatConsolePendingEvents();
    read = PlatConsoleReadEvents(events, 2);
    *answer = 1;
    return true;
  };
  // The click lies outside the dialog: had the dialog got it, it would
  // have closed at once. A typed character is one event, whatever its
  // length in UTF-8.
  Press(s, "F5");
  Click(s, 0, 0);
  Type(s, "x░");
  const int typed = Look(s);  // Esc is not pending: the poll may not read it
  Press(s, "Esc");
  RunDialog(s, &run);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 30);
  EXPECT_EQ(pending, 3);
  ASSERT_EQ(read, 2);
  EXPECT_EQ(events[0].eventType, kMouseEvent);
  EXPECT_EQ(events[1].eventType, kKeyEvent);
  EXPECT_EQ(events[1].character, 'x');
  EXPECT_EQ(run.answer, -1);
  EXPECT_STREQ(run.items[1].Data, "\xB0");  // the light shade in the OEM code pages
  EXPECT_THAT(ScreenText(Shot(s, typed)), HasSubstr("Form"));
}

#if defined(_WIN32)
TEST(Console, InputTheHostDidNotWriteIsNotCountedAsThePluginsReading) {
  // A terminal may add input of its own to the console while the plug-in
  // polls; the host must still take exactly the events the plug-in read.
  static int answer;
  Script s = ProbeScript();
  Press(s, "Esc Enter");
  RunScenario(s, [](const PluginStartupInfo& info) {
    INPUT_RECORD foreign{};
    foreign.EventType = KEY_EVENT;
    foreign.Event.KeyEvent.wVirtualKeyCode = 'Z';  // a key release
    DWORD written = 0;
    WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &foreign, 1, &written);
    PlatInputEvent esc;
    PlatConsoleReadEvents(&esc, 1);
    static const char* const lines[] = {"Done", "OK"};
    answer = info.Message(info.ModuleNumber, 0, nullptr, lines, 2, 1);
  });
  EXPECT_EQ(answer, 0);  // Enter reached the box; the Esc read does not
}
#endif

TEST(Help, ShowsTopicsFollowsLinksAndGoesBack) {
  static int shown, unknown;
  Script s = ProbeScript();
  const int contents = Look(s);
  Press(s, "Tab Enter");
  const int keys = Look(s);
  Press(s, "BS");
  const int back = Look(s);
  Press(s, "Esc");
  RunScenario(s, [](const PluginStartupInfo& info) {
    shown = info.ShowHelp(info.ModuleName, "Contents", FHELP_SELFHELP);
    unknown = info.ShowHelp(info.ModuleName, "NoSuchTopic", FHELP_SELFHELP | FHELP_NOSHOWERROR);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(unknown, 0);
  const std::string first = ScreenText(Shot(s, contents));
  EXPECT_THAT(first, HasSubstr("Help - Probe help"));
  EXPECT_THAT(first, HasSubstr("The first paragraph of the probe's help joins this line."));
  EXPECT_THAT(ScreenText(Shot(s, keys)), HasSubstr("closes the window"));
  EXPECT_THAT(ScreenText(Shot(s, back)), HasSubstr("The first paragraph"));
}

TEST(KeyNames, NamesAndCodes) {
  struct Case {
    const char* name;
    int key;
  };
  const Case cases[] = {
      {"F7", KEY_F7},
      {"Ctrl+PgDn", KEY_CTRL | KEY_PGDN},
      {"CtrlPgDn", KEY_CTRL | KEY_PGDN},
      {"Shift+Tab", KEY_SHIFT | KEY_TAB},
      {"Alt+F8", KEY_ALT | KEY_F8},
      {"Esc", KEY_ESC},
      {"Enter", KEY_ENTER},
      {"Ctrl+a", KEY_CTRL | 'A'},
      {"Shift+a", 'A'},
      {"a", 'a'},
      {"Ctrl+Shift+F10", KEY_CTRL | KEY_SHIFT | KEY_F10},
      {"Gray+", KEY_ADD},
      {"Nonsense", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
  std::string name;
  ASSERT_TRUE(KeyToName(KEY_CTRL | KEY_SHIFT | KEY_F10, &name));
  EXPECT_EQ(name, "CtrlShiftF10");
}

// UTF-8 from outside (file names, scripts) that is not well formed gives
// counted question marks, never a character it does not properly encode.
TEST(CodePages, MalformedUtf8BecomesCountedQuestionMarks) {
  const struct {
    const char* utf8;
    const char* oem;
    int missing;
  } cases[] = {
      {"x\ty\r\n", "x\ty\r\n", 0},
      {"a\xC0\xAF" "b", "a??b", 2},        // an overlong '/'
      {"\xED\xA0\x80", "?", 1},            // a UTF-16 surrogate
      {"\xF8\x88\x80\x80\x80", "?????", 5},  // no such lead byte
      {"z\xE2\x94", "z?", 1},               // cut short
  };
  for (const auto& c : cases) {
    int missing = -1;
    EXPECT_EQ(Utf8ToOem(c.utf8, &missing), c.oem) << c.utf8;
    EXPECT_EQ(missing, c.missing) << c.utf8;
  }
}
