// The conversion pair, the choice of a host code table, F8 and Shift+F8.
#include "screen/code_tables.h"

#include <cstring>

#include "screen/grid.h"
#include "screen/title.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr int kCharTableSize = static_cast<int>(sizeof(CharTableSet));

void Translate(const unsigned char* table, char* text, char* destination) {
  char* out = destination ? destination : text;
  size_t i = 0;
  for (; text[i]; ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
  out[i] = 0;
}

void UseWindowsTable(Browser& b) {
  RunFree(b.charTable);
  b.charTable = nullptr;
  b.codeTableNumber = 0;
  codeLabel = " Win";
}

}  // namespace

bool ReadHostTable(int index, CharTableSet* set) {
  return hostInfo.CharTable &&
         hostInfo.CharTable(index, reinterpret_cast<char*>(set), kCharTableSize) >= 0;
}

void ToDisplay(const Browser& b, char* text, char* destination) {
  if (b.charTable) Translate(b.charTable->DecodeTable, text, destination);
  else PlatAnsiToOem(text, destination ? destination : text);
}

void FromDisplay(const Browser& b, char* text, char* destination) {
  if (b.charTable) Translate(b.charTable->EncodeTable, text, destination);
  else PlatOemToAnsi(text, destination ? destination : text);
}

int SelectCodeTable(Browser& b, int n) {
  if (n == b.codeTableNumber) return (b.flags & TableCodePage) ? 1 : 0;
  if (n != 0) {
    if (!b.charTable) b.charTable = static_cast<CharTableSet*>(RunAlloc(sizeof(CharTableSet)));
    b.codeTableNumber = n;
    codeLabel = " Alt";
    // Only a positive number names a host table (index n - 1).
    if (b.charTable && n > 0 && ReadHostTable(n - 1, b.charTable)) return 0;
  }
  UseWindowsTable(b);
  return 0;
}

void ToggleCodePage(Browser& b) {
  const bool hasSearch = b.search.searchLength != 0;
  b.flags ^= TableCodePage;
  DrawCodeLabel(b);
  // The prepared key stays in the code page the table text is matched in.
  if (hasSearch) {
    if (b.flags & TableCodePage) FromDisplay(b, b.search.searchKey, nullptr);
    else ToDisplay(b, b.search.searchKey, nullptr);
  }
  DrawGrid(b);
}

int CodeTableMenu(Browser& b) {
  CharTableSet set;
  int count = 0;
  while (ReadHostTable(count, &set)) ++count;
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * (count + 1)));
  if (!items) return 1;
  std::strcpy(items[0].Text, "Current Windows Code Table");
  for (int i = 1; i <= count; ++i) {
    if (!ReadHostTable(i - 1, &set)) continue;
    std::memcpy(items[i].Text, set.TableName, sizeof items[i].Text - 1);
  }
  const int current = b.codeTableNumber >= 0 && b.codeTableNumber <= count ? b.codeTableNumber : 0;
  items[current].Selected = 1;
  const int chosen = hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, 0, FMENU_WRAPMODE, Msg(MCodeTableTitle),
                                 nullptr, "Functions", nullptr, nullptr, items, count + 1);
  RunFree(items);
  if (chosen < 0 || SelectCodeTable(b, chosen) != 0) return 1;
  b.flags &= ~TableCodePage;
  ToggleCodePage(b);
  return 0;
}
