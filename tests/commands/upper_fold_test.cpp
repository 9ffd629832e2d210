// Which bytes a search that ignores letter case takes for one letter: the
// host code table's UpperTable when one is in use, the Windows rule without
// one, the host's own upper-casing for text shown as stored.
#include <cstring>

#include "browse_unit.h"
#include "commands/search.h"
#include "shell/host_copy.h"

namespace {

using UpperFold = BrowseUnit;

void HOST_API AsciiOnly(char* s) {
  for (; *s; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

TEST_F(UpperFold, ByCodePageAndTable) {
  uint8_t fold[256];
  // A host table whose upper-casing differs from the Windows rule: 0xC1
  // becomes 0xE1 (as KOI8-R upper-cases its lower-case letters upwards).
  CharTableSet* table = static_cast<CharTableSet*>(RunAlloc(sizeof(CharTableSet)));
  for (int i = 0; i < 256; ++i) table->UpperTable[i] = static_cast<unsigned char>(i);
  table->UpperTable[0xC1] = 0xE1;
  table->UpperTable['q'] = 'Q';

  b->flags = TableCodePage;
  b->charTable = table;
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold[0xC1], 0xE1);
  EXPECT_EQ(fold[0xE1], 0xE1);
  EXPECT_EQ(fold['q'], 'Q');
  EXPECT_EQ(fold['a'], 'a') << "only the table decides";

  b->charTable = nullptr;
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold[0xE9], 0xC9);
  EXPECT_EQ(fold[0xFF], 0xDF);
  EXPECT_EQ(fold[0xC1], 0xC1);
  EXPECT_EQ(fold['z'], 'Z');

  b->flags = 0;  // shown as stored: the host's LStrupr
  hostFunctions.LStrupr = AsciiOnly;
  BuildUpperFold(*b, fold);
  hostFunctions.LStrupr = nullptr;
  EXPECT_EQ(fold['m'], 'M');
  EXPECT_EQ(fold[0xE9], 0xE9);

  b->flags = TableCodePage | SearchCaseSensitive;
  BuildUpperFold(*b, fold);
  EXPECT_EQ(fold['m'], 'm');
  EXPECT_EQ(fold[0xE9], 0xE9);
}

}  // namespace
