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

TEST(CharsetTables, AnUnknownCharsetLeavesTheTableAlone) {
  uint32_t table[256];
  for (uint32_t& entry : table) entry = 7;
  for (const char* name : {"NO-SUCH-CHARSET", "CP", "ISO-8859-"})
    EXPECT_FALSE(PlatCharsetToUnicode(name, table)) << name;
  EXPECT_FALSE(PlatCharsetToUnicode(nullptr, table));
  for (uint32_t entry : table) ASSERT_EQ(entry, 7u);
}

}  // namespace
