// The conversion pair, one character at a time, the choice of a code table,
// F8 and Shift+F8.
#include "screen/code_tables.h"

#include <cstdio>
#include <cstddef>
#include <cstring>

#include "screen/code_page_mark.h"
#include "screen/grid.h"
#include "screen/title.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr int kCharTableSize = static_cast<int>(sizeof(CharTableSet));
constexpr size_t kLongestTyped = 1100;  // above any edit line a dialog hands back

void Translate(const unsigned char* table, char* text) {
  for (; *text; ++text) *text = static_cast<char>(table[static_cast<unsigned char>(*text)]);
}

void UseWindowsTable(Browser& b) {
  RunFree(b.charTable);
  b.charTable = nullptr;
  b.codeTableNumber = 0;
  codeLabel = " Win";
}

// The byte a single-byte table page gives c on the way to the screen and back.
char DecodeByte(const Browser& b, char c) {
  if (b.charTable) return static_cast<char>(b.charTable->DecodeTable[static_cast<unsigned char>(c)]);
  char in[2] = {c, 0}, out[2];
  PlatAnsiToOem(in, out);
  return out[0];
}

char EncodeByte(const Browser& b, char c) {
  if (b.charTable) return static_cast<char>(b.charTable->EncodeTable[static_cast<unsigned char>(c)]);
  char in[2] = {c, 0}, out[2];
  PlatOemToAnsi(in, out);
  return out[0];
}

// A code page's own table set, against the screen's OEM page; false when the
// platform does not know the page.
bool BuildPageTable(int page, CharTableSet* set) {
  char name[24], oemName[24];
  PlatCharsetName(page, name, sizeof name);
  PlatCharsetName(PlatOemCodePage(), oemName, sizeof oemName);
  uint32_t charset[256], oem[256];
  if (!PlatCharsetToUnicode(name, charset) || !PlatCharsetToUnicode(oemName, oem)) return false;
  PlatCharsetTables tables;
  PlatBuildCharsetTables(charset, oem, &tables);
  // The four tables stand in the same order at the start of both records.
  static_assert(sizeof tables == offsetof(CharTableSet, TableName));
  std::memcpy(set, &tables, sizeof tables);
  std::snprintf(set->TableName, sizeof set->TableName, "%s", name);
  return true;
}

}  // namespace

bool ReadHostTable(int index, CharTableSet* set) {
  return hostInfo.CharTable &&
         hostInfo.CharTable(index, reinterpret_cast<char*>(set), kCharTableSize) >= 0;
}

bool Utf8View(const Browser& b) { return (b.flags & TableCodePage) && b.codeTableNumber == kCodeTableUtf8; }

int ViewCodePage(const Browser& b) {
  if (!(b.flags & TableCodePage)) return PlatOemCodePage();
  if (b.codeTableNumber == kCodeTableUtf8) return kPlatUtf8CodePage;
  if (!b.charTable) return PlatAnsiCodePage();
  return CodePageOfTableName(b.charTable->TableName, sizeof b.charTable->TableName);
}

void CodePageName(int page, char* out, size_t size) {
  char name[24];
  PlatCharsetName(page, name, sizeof name);
  std::snprintf(out, size, "%s", std::strncmp(name, "CP", 2) == 0 ? name + 2 : name);
}

ShownChar ShowTableChar(const Browser& b, const char* text) {
  if (!(b.flags & TableCodePage)) return {1, text[0], true};
  if (b.codeTableNumber != kCodeTableUtf8) {
    const char shown = DecodeByte(b, text[0]);
    return {1, shown, EncodeByte(b, shown) == text[0]};
  }
  const int length = PlatUtf8Length(text, strnlen(text, 4));
  if (length == 0) return {1, '?', false};
  char sequence[5] = {};
  std::memcpy(sequence, text, static_cast<size_t>(length));
  char shown[4];
  const bool converted = PlatUtf8ToOem(sequence, shown, sizeof shown) == 0 && shown[0] != 0 && shown[1] == 0;
  return {static_cast<uint8_t>(length), converted ? shown[0] : '?', converted};
}

int StoreScreenChar(const Browser& b, char typed, char out[4]) {
  if (!(b.flags & TableCodePage)) {
    out[0] = typed;
    return 1;
  }
  if (b.codeTableNumber != kCodeTableUtf8) {
    out[0] = EncodeByte(b, typed);
    return DecodeByte(b, out[0]) == typed ? 1 : 0;
  }
  const char in[2] = {typed, 0};
  char utf8[8];
  if (PlatOemToUtf8(in, utf8, sizeof utf8) != 0) return 0;
  const size_t length = std::strlen(utf8);
  if (length == 0 || length > 4) return 0;
  std::memcpy(out, utf8, length);
  return static_cast<int>(length);
}

void ToDisplay(const Browser& b, char* text) { ToDisplay(b, text, std::strlen(text)); }

size_t ToDisplay(const Browser& b, char* text, size_t length) {
  if (b.codeTableNumber == kCodeTableUtf8) {
    // Each character becomes one byte: the text is rewritten where it stands.
    size_t out = 0;
    for (size_t in = 0; in < length;) {
      const ShownChar c = text[in] ? ShowTableChar(b, text + in) : ShownChar{1, 0, true};
      in += c.length;
      text[out++] = c.shown;
    }
    text[out] = 0;
    return out;
  }
  // NUL bytes stay; the runs between them are converted.
  for (size_t at = 0; at < length; at += std::strlen(text + at) + 1) {
    if (b.charTable) Translate(b.charTable->DecodeTable, text + at);
    else PlatAnsiToOem(text + at, text + at);
  }
  return length;
}

int FromDisplay(const Browser& b, char* text, size_t capacity) {
  if (!(b.flags & TableCodePage) || capacity == 0) return 0;
  char typed[kLongestTyped];
  std::snprintf(typed, sizeof typed, "%s", text);
  int lacking = 0;
  size_t used = 0;
  for (const char* c = typed; *c; ++c) {
    char bytes[4];
    int length = StoreScreenChar(b, *c, bytes);
    if (length == 0) {
      ++lacking;
      bytes[0] = '?';
      length = 1;
    }
    if (used + static_cast<size_t>(length) >= capacity) break;
    std::memcpy(text + used, bytes, static_cast<size_t>(length));
    used += static_cast<size_t>(length);
  }
  text[used] = 0;
  return lacking;
}

void BuildUpperFold(const Browser& b, uint8_t fold[256]) {
  for (int i = 0; i < 256; ++i) fold[i] = static_cast<uint8_t>(i);
  if (b.flags & SearchCaseSensitive) return;
  if (b.flags & TableCodePage) {
    if (b.charTable) {
      std::memcpy(fold, b.charTable->UpperTable, 256);
      return;
    }
    CharTableSet ansi;
    if (b.codeTableNumber != kCodeTableUtf8 && BuildPageTable(PlatAnsiCodePage(), &ansi)) {
      std::memcpy(fold, ansi.UpperTable, 256);
      return;
    }
  } else if (hostFunctions.LStrupr) {
    // One call over every byte but 0 gives the host's upper-casing as a table.
    char bytes[256];
    for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
    bytes[255] = 0;
    hostFunctions.LStrupr(bytes);
    for (int i = 1; i < 256 && bytes[i - 1] != 0; ++i) fold[i] = static_cast<uint8_t>(bytes[i - 1]);
    return;
  }
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<uint8_t>(c - 0x20);
}

int SelectCodeTable(Browser& b, int n) {
  if (n == b.codeTableNumber) return (b.flags & TableCodePage) ? 1 : 0;
  if (n == kCodeTableUtf8) {
    RunFree(b.charTable);
    b.charTable = nullptr;
    b.codeTableNumber = n;
    codeLabel = " UTF";
    return 0;
  }
  if (n != 0) {
    if (!b.charTable) b.charTable = static_cast<CharTableSet*>(RunAlloc(sizeof(CharTableSet)));
    b.codeTableNumber = n;
    codeLabel = " Alt";
    // Code pages are numbers below 65536; anything lower names none.
    const bool built = n > 0 ? ReadHostTable(n - 1, b.charTable) : n > -65536 && BuildPageTable(-n, b.charTable);
    if (b.charTable && built) return 0;
  }
  UseWindowsTable(b);
  return 0;
}

void ToggleCodePage(Browser& b) {
  const bool hasSearch = b.search.searchLength != 0;
  b.flags ^= TableCodePage;
  DrawCodeLabel(b);
  // The prepared key follows the text it is matched in.
  if (hasSearch) PrepareSearchKey(b);
  DrawGrid(b);
}

int CodeTableMenu(Browser& b) {
  CharTableSet set;
  int count = 0;
  while (ReadHostTable(count, &set)) ++count;
  // Windows, the host's tables, UTF-8.
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * (count + 2)));
  if (!items) return 1;
  std::strcpy(items[0].Text, "Current Windows Code Table");
  for (int i = 1; i <= count; ++i) {
    if (!ReadHostTable(i - 1, &set)) continue;
    std::memcpy(items[i].Text, set.TableName, sizeof items[i].Text - 1);
  }
  const int utf8Entry = count + 1;
  std::strcpy(items[utf8Entry].Text, "UTF-8");
  int current = b.codeTableNumber >= 0 && b.codeTableNumber <= count ? b.codeTableNumber : 0;
  if (b.codeTableNumber == kCodeTableUtf8) current = utf8Entry;
  items[current].Selected = 1;
  int chosen = hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, 0, FMENU_WRAPMODE, Msg(MCodeTableTitle), nullptr,
                             "Functions", nullptr, nullptr, items, count + 2);
  RunFree(items);
  if (chosen < 0) return 1;
  if (chosen == utf8Entry) {
    if (!TableTextIsUtf8(b)) return 1;
    chosen = kCodeTableUtf8;
  }
  if (SelectCodeTable(b, chosen) != 0) return 1;
  b.flags &= ~TableCodePage;
  ToggleCodePage(b);
  return 0;
}
