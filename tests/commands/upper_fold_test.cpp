// Which bytes a search that ignores letter case takes for one letter: the
// case of the code page the table's text is read in (a host code table's
// UpperTable, a page's own table, the ANSI page), ASCII letters alone in
// UTF-8, the host's own upper-casing for text shown as stored.
#include <cstring>

#include "browse_unit.h"
#include "screen/code_tables.h"
#include "shell/host_copy.h"

namespace {

using UpperFold = BrowseUnit;

void HOST_API AsciiOnly(char* s) {
  for (; *s; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

TEST_F(UpperFold, FoldsInTheCodePageOfTheText) {
  // Small letter -> capital, byte for byte, in the page the table names.
  struct Case {
    int page;
    uint8_t small, capital;
  } cases[] = {
      {1251, 0xB8, 0xA8},  // ё Ё
      {1251, 0xFF, 0xDF},  // я Я
      {1251, 0xBA, 0xAA},  // є Є
      {866, 0xF1, 0xF0},   // ё Ё
      {866, 0xA0, 0x80},   // а А
      {1252, 0xE9, 0xC9},  // é É
      {1252, 0xFF, 0x9F},  // ÿ Ÿ
      {1250, 0xB3, 0xA3},  // ł Ł
      {852, 0x88, 0x9D},   // ł Ł
      {1253, 0xDC, 0xA2},  // ά Ά
      {737, 0x98, 0x80},   // α Α
      {1254, 0xF0, 0xD0},  // ğ Ğ
      {857, 0x81, 0x9A},   // ü Ü
  };
  uint8_t fold[256];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    b->flags = TableCodePage;
    SelectCodeTable(*b, -c.page);
    ASSERT_EQ(b->codeTableNumber, -c.page) << "the platform has the page's tables";
    BuildUpperFold(*b, fold);
    EXPECT_EQ(fold[c.small], c.capital);
    EXPECT_EQ(fold[c.capital], c.capital);
    EXPECT_EQ(fold['q'], 'Q');
    SelectCodeTable(*b, 0);
  }
}

TEST_F(UpperFold, ByHostTableUtf8AndStoredText) {
  uint8_t fold[256];
  // A host table decides alone, whatever other pages would do.
  CharTableSet* table = static_cast<CharTableSet*>(RunAlloc(sizeof(CharTableSet)));
  for (int i = 0; i < 256; ++i) table->UpperTable[i] = static_cast<unsigned char>(i);
  table->UpperTable[0xC1] = 0xE1;
  b->flags = TableCodePage;
  b->charTable = table;
  b->codeTableNumber = 1;
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold[0xC1], 0xE1);
  EXPECT_EQ(fold['a'], 'a') << "only the table decides";

  // UTF-8: bytes above ASCII are parts of characters and never fold.
  SelectCodeTable(*b, kCodeTableUtf8);
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold['z'], 'Z');
  EXPECT_EQ(fold[0xD1], 0xD1);
  EXPECT_EQ(fold[0xB8], 0xB8);

  b->flags = 0;  // shown as stored: the host's LStrupr
  hostFunctions.LStrupr = AsciiOnly;
  BuildUpperFold(*b, fold);
  hostFunctions.LStrupr = nullptr;
  EXPECT_EQ(fold['m'], 'M');
  EXPECT_EQ(fold[0xE9], 0xE9);

  b->flags = TableCodePage | SearchCaseSensitive;
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold['m'], 'm');
}

#if !defined(_WIN32)
TEST_F(UpperFold, TheWindowsConversionFoldsInTheAnsiPage) {
  const int oem = PlatOemCodePage(), ansi = PlatAnsiCodePage();
  ASSERT_TRUE(PlatSetCodePages(866, 1251));
  uint8_t fold[256];
  b->flags = TableCodePage;
  BuildUpperFold(*b, fold);
  PlatSetCodePages(oem, ansi);
  EXPECT_EQ(fold[0xB8], 0xA8) << "ё in 1251";
  EXPECT_EQ(fold[0xE0], 0xC0) << "а in 1251";
}
#endif

}  // namespace
