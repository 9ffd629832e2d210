// Reading and writing the code page file beside a table.
#include "engine/table_code_page.h"

#include <cstdio>
#include <cstring>

#include "engine/table_layout.h"

namespace {

constexpr uint8_t kSystemAnsiMark = 0x57;
constexpr uint32_t kLongestName = 64;  // a .cpg holds one short name
constexpr size_t kPathLimit = 512;     // as the memo file's name

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

int PageOfFile(const char* tablePath, int oemCodePage, int ansiCodePage) {
  char path[kPathLimit];
  char found[kPathLimit];
  if (!CodePageFilePath(tablePath, path, sizeof path) ||
      !PlatFileFindAnyCase(path, tablePath, found, sizeof found))
    return 0;
  const PlatFile file = PlatFileOpen(found, kFileRead | kShareRead | kShareWrite);
  if (file == kNoFile) return 0;
  char text[kLongestName + 1] = {};
  uint32_t done = 0;
  const bool read = PlatFileRead(file, text, kLongestName, &done);
  PlatFileClose(file);
  return read ? PlatCodePageOfName(text, done, oemCodePage, ansiCodePage) : 0;
}

}  // namespace

bool CodePageFilePath(const char* tablePath, char* out, size_t size) {
  size_t length = std::strlen(tablePath);
  size_t stem = length;
  for (size_t i = length; i > 0 && !IsSeparator(tablePath[i - 1]); --i)
    if (tablePath[i - 1] == '.') {
      stem = i - 1;
      break;
    }
  if (stem + 5 > size) return false;
  std::memcpy(out, tablePath, stem);
  std::memcpy(out + stem, ".cpg", 5);
  return true;
}

NamedCodePage FindTableCodePage(const char* tablePath, const DbfHeader& header, int oemCodePage,
                                int ansiCodePage) {
  const uint8_t mark = header.reservedEnd[0];
  const int marked = MarkedCodePage(header, ansiCodePage);
  if (marked != 0 && mark != kSystemAnsiMark) return {marked, false};
  const int named = tablePath ? PageOfFile(tablePath, oemCodePage, ansiCodePage) : 0;
  if (named != 0) return {named, true};
  return {marked, false};
}

bool WriteCodePageFile(const char* tablePath, int codePage) {
  char path[kPathLimit];
  if (!CodePageFilePath(tablePath, path, sizeof path)) return false;
  char name[24];
  PlatCharsetName(codePage, name, sizeof name);
  const PlatFile file = PlatFileOpen(path, kFileWrite | kCreateAlways);
  if (file == kNoFile) return false;
  uint32_t done = 0;
  const uint32_t length = static_cast<uint32_t>(std::strlen(name));
  const bool ok = PlatFileWrite(file, name, length, &done) && done == length;
  PlatFileClose(file);
  if (!ok) PlatFileDelete(path);
  return ok;
}
