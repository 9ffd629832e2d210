// Standard tables on the browse screen as a user meets them: the same grid as
// the system's table of the same data with a mark in the title, the switches
// and the setting that force a layout, the view a code page mark picks when
// the table opens, the table information's layout line and the message for
// a dBase 7 table.
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/core/host_settings.h"
#include "hosts/script/script_host.h"
#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"

namespace {

// PeopleTable's data in the standard layout: NAME without its two count
// bytes, as wide on the screen as the system's C field of 12.
TableSpec StandardPeople(int records) {
  TableSpec spec = PeopleTable(records);
  spec.standard = true;
  spec.fields[0].length = 10;
  for (Bytes& r : spec.records) r.erase(r.begin() + 1, r.begin() + 3);
  return spec;
}

// One C field holding text in a code page, marked at header byte 29.
TableSpec Marked(uint8_t mark, const char* text) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.codePageMark = mark;
  spec.fields = {{"WORD", 'C', 12}};
  spec.records = {RecordBytes().Text(text, 12)};
  return spec;
}

// What the title shows after the name up to the gap before the indicator:
// for a standard table its mark, the code page the table names, the label.
std::string LabelAfter(const ScriptScreen& screen, const std::string& name) {
  const std::string title = TitleLine(screen);
  const size_t at = title.find(name);
  if (at == std::string::npos) return "";
  const std::string rest = title.substr(at + name.size() + 1);
  return rest.substr(0, rest.find("  "));
}

TEST_F(ScreenTest, StandardTableShowsTheSystemTablesGridWithAMark) {
  Put("own.dbf", PeopleTable(3));
  Put("std.dbf", StandardPeople(3));
  const ScriptScreen own = Run("own.dbf");
  Start();
  const ScriptScreen& standard = Run("std.dbf");
  for (int row = 0; row < 4; ++row) EXPECT_EQ(GridLine(standard, row), GridLine(own, row)) << row;
  EXPECT_EQ(LabelAfter(own, "own.dbf"), "Win");
  EXPECT_EQ(LabelAfter(standard, "std.dbf"), "std Win");
}

TEST_F(ScreenTest, SwitchesAndTheSettingForceALayout) {
  Put("std.dbf", StandardPeople(2));
  Put("own.dbf", PeopleTable(2));
  Run("own.dbf");
  EXPECT_EQ(GetSetting(s, "Layout"), DwordValue(0)) << "written on first use";
  Start();
  // Own layout forced: the first two letters of the name become a count.
  EXPECT_EQ(LabelAfter(Run("/O std.dbf"), "std.dbf"), "Win");
  Start();
  PutSetting(s, "Layout", DwordValue(1));
  EXPECT_EQ(LabelAfter(Run("std.dbf"), "std.dbf"), "Win");
  Start();
  PutSetting(s, "Layout", DwordValue(1));
  EXPECT_EQ(LabelAfter(Run("/S std.dbf"), "std.dbf"), "std Win") << "the switch wins over the setting";
  Start();
  EXPECT_EQ(LabelAfter(Run("/S own.dbf"), "own.dbf"), "std Win") << "both readings fit";
}

TEST_F(ScreenTest, TheCodePageMarkPicksTheViewOnOpening) {
  struct { uint8_t mark; const char* label; } cases[] = {
      {0x01, "std 437 Dos"},   // the host's OEM page: as stored
      {0x03, "std 1252 Win"},  // the ANSI page
      {0xC9, "std 1251 Alt"},  // the host's table CP1251
      {0x65, "std 866 Alt"},   // no table of the host: the page's own
      {0x6A, "std 737 Alt"},   // Greek (DOS) likewise
      {0x7B, "std Win"},       // Japanese: not converted here; the settings' view
  };
  Put("t.dbf", Marked(0, "text"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    Start();
    Put("t.dbf", Marked(c.mark, "text"));
    EXPECT_EQ(LabelAfter(Run("t.dbf"), "t.dbf"), c.label);
  }
}

TEST_F(ScreenTest, CyrillicTablesShowTheirTextOnOpening) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the OEM code page is the system's: the host's setting cannot make it 866";
#endif
  // "Привет" in CP866 and in CP1251, on a host whose OEM page is 866.
  struct { uint8_t mark; const char* text; const char* label; } cases[] = {
      {0x65, "\x8F\xE0\xA8\xA2\xA5\xE2", "std 866 Dos"},
      {0xC9, "\xCF\xF0\xE8\xE2\xE5\xF2", "std 1251 Alt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    UseHostCodePages(s, 866, 1252);
    Put("t.dbf", Marked(c.mark, c.text));
    const ScriptScreen& shot = Run("t.dbf");
    EXPECT_EQ(LabelAfter(shot, "t.dbf"), c.label);
    EXPECT_NE(GridLine(shot, 0).find("Привет"), std::string::npos) << GridLine(shot, 0);
  }
}

TEST_F(ScreenTest, WithoutCodePageSettingsTheTablePicksTheHostsPages) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the OEM and ANSI pages are the system's";
#endif
  // Each table's letters reach the screen, by its mark or by its .cpg.
  struct Case {
    int page;
    uint8_t mark;
    const char* cpg;
    const char* text;   // UTF-8
    const char* label;
    const char* language = "English";
  } cases[] = {
      {866, 0x65, nullptr, "Иванов", "std 866 Dos"},
      {1251, 0xC9, nullptr, "Иванов", "std 1251 Win"},
      {852, 0x64, nullptr, "Łódź", "std 852 Dos"},
      {1250, 0xC8, nullptr, "Łódź", "std 1250 Win"},
      {737, 0x6A, nullptr, "Αθήνα", "std 737 Dos"},
      {1253, 0xCB, nullptr, "Αθήνα", "std 1253 Win"},
      {857, 0x6B, nullptr, "Ağaç", "std 857 Dos"},
      {1254, 0xCA, nullptr, "Ağaç", "std 1254 Win"},
      {1252, 0x03, nullptr, "café", "std 1252 Win"},
      {1251, 0x00, "CP1251", "Иванов", "std 1251 Win"},
      {1251, 0x00, "ANSI 1251\r\n", "Иванов", "std 1251 Win"},
      {kPlatUtf8CodePage, 0x00, "UTF-8", "Ёжик", "std UTF-8 UTF"},
      {kPlatUtf8CodePage, 0x00, "UTF-8", "Αθήνα", "std UTF-8 UTF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.text);
    Start();
    UseHostCodePages(s, 0, 0);
    Put("t.dbf", Marked(c.mark, InCodePage(c.page, c.text).c_str()));
    std::filesystem::remove(Path("t.cpg"));
    if (c.cpg) std::ofstream(Path("t.cpg")) << c.cpg;
    const ScriptScreen& shot = Run("t.dbf");
    EXPECT_EQ(LabelAfter(shot, "t.dbf"), c.label);
    EXPECT_NE(GridLine(shot, 0).find(c.text), std::string::npos) << GridLine(shot, 0);
  }
}

TEST_F(ScreenTest, TheHostsRussianTextsKeepTheirPage) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the OEM and ANSI pages are the system's";
#endif
  // A Polish table under the Russian language: the screen stays 866 (the
  // texts are written in it), and the table is converted as far as it goes.
  UseHostCodePages(s, 0, 0);
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kHostSettingsKey, nullptr)) {
    PlatRegSetValue(key, "Language", kRegSz, "Russian", sizeof "Russian");
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
  Put("t.dbf", Marked(0x64, InCodePage(852, "Łódź").c_str()));
  const ScriptScreen& shot = Run("t.dbf");
  EXPECT_NE(KeyBarLine(shot).find("Помощь"), std::string::npos) << KeyBarLine(shot);
  EXPECT_NE(GridLine(shot, 0).find("??d?"), std::string::npos) << GridLine(shot, 0);
}

TEST_F(ScreenTest, InformationSaysWhichLayoutIsInUse) {
  Put("std.dbf", StandardPeople(2));
  Put("own.dbf", PeopleTable(2));
  Press(s, "F2");
  const int standard = Look(s);
  Run("std.dbf");
  EXPECT_TRUE(HasText(Shot(s, standard), "Standard layout              Yes")) << ScreenText(Shot(s, standard));
  Start();
  Press(s, "F2");
  const int own = Look(s);
  Run("own.dbf");
  EXPECT_TRUE(HasText(Shot(s, own), "Standard layout               No")) << ScreenText(Shot(s, own));
}

TEST_F(ScreenTest, ADbase7TableIsRefusedWithItsOwnMessage) {
  Bytes b(68 + 48 + 1, 0);
  b[0] = 0x8C;
  b[8] = static_cast<uint8_t>(b.size());
  b[10] = 1 + 10;
  b[68 + 32] = 'C';
  b[68 + 33] = 10;
  b[116] = 0x0D;
  std::ofstream(Path("seven.dbf"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                          static_cast<std::streamsize>(b.size()));
  const int box = Look(s);
  Run("seven.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), "dBase 7 table")) << ScreenText(Shot(s, box));
  EXPECT_TRUE(HasText(Shot(s, box), "seven.dbf"));
}

}  // namespace

namespace {

// A number its standard field cannot hold is refused with a message and the
// table keeps its bytes; one that fits is stored in the field's own form.
TEST_F(ScreenTest, StandardNumberThatDoesNotFitIsRefusedInTheEditors) {
  Put("std.dbf", StandardPeople(3));
  const std::string before = ReadFolderFile(s, "std.dbf");
  Press(s, "Right Enter");
  Type(s, "1234567");
  Press(s, "Enter");
  const int refused = Look(s);
  Press(s, "Enter Enter");
  Type(s, "42");
  Press(s, "Enter");
  Run("/E std.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "Not a number this field holds")) << ScreenText(Shot(s, refused));
  const std::string after = ReadFolderFile(s, "std.dbf");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after.find("   42"), std::string::npos) << "the number that fits is stored right-aligned";
  EXPECT_EQ(after.find("1234567"), std::string::npos);
}

}  // namespace
