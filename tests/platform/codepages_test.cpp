// OEM and ANSI text: conversion between the two code pages, OEM to UTF-8 and
// back for names and the terminal, a non-ASCII OEM file name that opens
// under its UTF-8 name on POSIX, and the byte -> Unicode tables of charsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

using CodePagesTest = TempFolder;

#if !defined(_WIN32)
class RussianCodePages : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    savedOem_ = PlatOemCodePage();
    savedAnsi_ = PlatAnsiCodePage();
    ASSERT_TRUE(PlatSetCodePages(866, 1251));
  }
  void TearDown() override {
    PlatSetCodePages(savedOem_, savedAnsi_);
    TempFolder::TearDown();
  }
  int savedOem_ = 0, savedAnsi_ = 0;
};

const char kOemPrivet[] = "\x8F\xE0\xA8\xA2\xA5\xE2";   // "Привет" in CP866
const char kAnsiPrivet[] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // the same in CP1251
const char kUtf8Privet[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

TEST_F(RussianCodePages, ConvertsBetweenOemAnsiAndUtf8) {
  EXPECT_EQ(PlatOemCodePage(), 866);
  char buffer[64];
  PlatOemToAnsi(kOemPrivet, buffer);
  EXPECT_STREQ(buffer, kAnsiPrivet);
  std::strcpy(buffer, kAnsiPrivet);
  PlatAnsiToOem(buffer, buffer);  // in place
  EXPECT_STREQ(buffer, kOemPrivet);
  PlatAnsiToOem("\x98", buffer);  // a byte CP1251 leaves undefined
  EXPECT_STREQ(buffer, "?");

  EXPECT_EQ(PlatOemToUtf8(kOemPrivet, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, kUtf8Privet);
  EXPECT_EQ(PlatUtf8ToOem(kUtf8Privet, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, kOemPrivet);
  EXPECT_EQ(PlatOemToUtf8("\xB3", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "\xE2\x94\x82") << "the separator byte is a box line";
}

TEST_F(RussianCodePages, ReportsWhatCouldNotBeConverted) {
  char buffer[8];
  // A Japanese character, a stray continuation byte, then 'a'.
  EXPECT_EQ(PlatUtf8ToOem("\xE6\x97\xA5\x80" "a", buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "??a");
  // Cut to fit: the characters that did not fit count as lost.
  EXPECT_EQ(PlatOemToUtf8(kOemPrivet, buffer, 6), 4);
  EXPECT_STREQ(buffer, "\xD0\x9F\xD1\x80");
  EXPECT_FALSE(PlatSetCodePages(99999, 1251));
  EXPECT_EQ(PlatOemCodePage(), 866) << "an unknown page keeps the setting";
}

TEST_F(RussianCodePages, ANonAsciiOemNameOpensUnderItsUtf8Name) {
  const std::string oemName = Path(kOemPrivet) + ".dbf";
  Put(oemName, {'x', 'y'});
  EXPECT_TRUE(std::filesystem::exists(folder_ / (std::string(kUtf8Privet) + ".dbf")));
  EXPECT_TRUE(PlatFileExists(oemName.c_str()));
  PlatFile file = PlatFileOpen(oemName.c_str(), kFileRead);
  EXPECT_NE(file, kNoFile);
  PlatFileClose(file);
  const std::string renamed = Path(kOemPrivet);
  EXPECT_TRUE(PlatFileRename(oemName.c_str(), renamed.c_str()));
  EXPECT_TRUE(std::filesystem::exists(folder_ / kUtf8Privet));
  EXPECT_TRUE(PlatFileDelete(renamed.c_str()));
}

// A file system name in an OEM path: what the page has as its bytes, the rest
// escaped byte by byte (0x7F and two digits), back to the same bytes, and
// shown with one '?' a character.
TEST_F(RussianCodePages, EveryNameCrossesOemPathsByItsBytes) {
  const struct {
    const char* name;
    const char* oem;
    const char* shown;
  } cases[] = {
      {"\xD0\x9F\xD1\x80.dbf", "\x8F\xE0.dbf", "\x8F\xE0.dbf"},                  // Пр: in 866
      {"\xC3\xBC.dbf", "\x7F" "C3\x7F" "BC.dbf", "?.dbf"},                            // ü: not in 866
      {"\xE9t\xE9", "\x7F" "E9t\x7F" "E9", "?t?"},                                     // no UTF-8
      {"a\x7F", "a\x7F" "7F", "a?"},                                                     // the escape byte itself
      {"\xE6\x97\xA5", "\x7F" "E6\x7F" "97\x7F" "A5", "?"},                          // one character, three bytes
  };
  for (const auto& c : cases) {
    char oem[64], back[64], shown[64];
    ASSERT_TRUE(PlatNameFromSystem(c.name, oem, sizeof oem)) << c.shown;
    EXPECT_STREQ(oem, c.oem);
    ASSERT_TRUE(PlatNameToSystem(oem, back, sizeof back));
    EXPECT_STREQ(back, c.name);
    PlatShownName(oem, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown);
  }
  char out[8];
  EXPECT_FALSE(PlatNameToSystem("a\x7FZ1", out, sizeof out)) << "not an escape";
  EXPECT_FALSE(PlatNameFromSystem("\xE9\xE9\xE9", out, sizeof out)) << "9 bytes do not fit 8";

  const std::string path = Path("\xC3\xBC\xE9.dbf");
  char oemPath[512];
  ASSERT_TRUE(PlatNameFromSystem(path.c_str(), oemPath, sizeof oemPath));
  const PlatFile file = PlatFileOpen(oemPath, kFileWrite | kCreateAlways);
  ASSERT_NE(file, kNoFile);
  PlatFileClose(file);
  EXPECT_TRUE(std::filesystem::exists(path)) << "created under its real bytes";
  EXPECT_TRUE(PlatFileDelete(oemPath));
}
#endif

// Whatever the pages, ASCII passes unchanged both ways.
TEST_F(CodePagesTest, AsciiIsTheSameInEveryPage) {
  const char text[] = "Tabulor 1.0 [x] ~!";
  char buffer[32];
  PlatOemToAnsi(text, buffer);
  EXPECT_STREQ(buffer, text);
  PlatAnsiToOem(text, buffer);
  EXPECT_STREQ(buffer, text);
}

// The same names give the same characters on every platform (iconv on
// POSIX, MultiByteToWideChar on Windows); names are matched in any case.
// (Bytes a page leaves undefined differ: Windows gives them C1 controls.)
TEST(CharsetTables, BytesMapToTheirCharactersInEveryNamedCharset) {
  const struct {
    const char* charset;
    unsigned char byte;
    uint32_t unicode;
  } cases[] = {
      {"CP866", 0x80, 0x0410},        {"CP866", 0xB3, 0x2502},
      {"cp1251", 0xC0, 0x0410},       {"WINDOWS-1252", 0x80, 0x20AC},
      {"KOI8-R", 0xE1, 0x0410},       {"KOI8-U", 0xA4, 0x0454},
      {"ISO-8859-5", 0xB0, 0x0410},   {"iso-8859-1", 0xE9, 0x00E9},
  };
  for (const auto& c : cases) {
    uint32_t table[256];
    ASSERT_TRUE(PlatCharsetToUnicode(c.charset, table)) << c.charset;
    EXPECT_EQ(table[c.byte], c.unicode) << c.charset << " byte " << int{c.byte};
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(table[b], static_cast<uint32_t>(b)) << c.charset;
  }
}

// The names other programs give code pages: the marks of DBF headers and
// the texts of .cpg files.
TEST(CodePageNames, MarksAndCodePageFilesNameTheirPages) {
  const struct {
    uint8_t mark;
    int page;
  } marks[] = {{0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x26, 866}, {0x65, 866}, {0x64, 852}, {0xC8, 1250},
               {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0x6A, 737}, {0x6B, 857}, {0x57, 9999},
               {0x00, 0}, {0x7B, 0}, {0xFF, 0}};
  for (const auto& m : marks) EXPECT_EQ(PlatCodePageOfMark(m.mark, 9999), m.page) << int{m.mark};
  EXPECT_EQ(PlatMarkOfCodePage(866), 0x65);
  EXPECT_EQ(PlatMarkOfCodePage(1251), 0xC9);
  EXPECT_EQ(PlatMarkOfCodePage(kPlatUtf8CodePage), 0);
  const struct {
    const char* text;
    int page;
  } names[] = {{"CP1251", 1251},       {"ANSI 1251", 1251},   {"1252\r\n", 1252},    {"UTF-8", kPlatUtf8CodePage},
               {"\xEF\xBB\xBFutf8", kPlatUtf8CodePage},   {"windows-1250", 1250}, {"IBM866", 866},
               {"ISO-8859-5", 28595},  {"88591", 28591},     {"KOI8-R", 20866},    {"LDID/201", 1251},
               {"OEM", 437},           {"ANSI", 1252},       {"", 0},              {"BIG5", 0}};
  for (const auto& n : names)
    EXPECT_EQ(PlatCodePageOfName(n.text, std::strlen(n.text), 437, 1252), n.page) << n.text;
  char charset[24];
  PlatCharsetName(28595, charset, sizeof charset);
  EXPECT_STREQ(charset, "ISO-8859-5");
  PlatCharsetName(866, charset, sizeof charset);
  EXPECT_STREQ(charset, "CP866");
}

TEST(CharsetTables, AnUnknownCharsetLeavesTheTableAlone) {
  uint32_t table[256];
  for (uint32_t& entry : table) entry = 7;
  for (const char* name : {"NO-SUCH-CHARSET", "CP", "ISO-8859-"})
    EXPECT_FALSE(PlatCharsetToUnicode(name, table)) << name;
  EXPECT_FALSE(PlatCharsetToUnicode(nullptr, table));
  for (uint32_t entry : table) ASSERT_EQ(entry, 7u);
}

}  // namespace
