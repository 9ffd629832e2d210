// OEM and ANSI text on Windows: the system's code pages (GetOEMCP, GetACP;
// they cannot be set from here), CharToOemA/OemToCharA, OEM <-> UTF-8
// through UTF-16 one character at a time, so that characters the other side
// lacks are counted and become '?', and the byte -> Unicode table of a named
// charset through MultiByteToWideChar (the name mapped to its code page).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/platform.h"

void PlatAnsiToOem(const char* source, char* destination) {
  if (source != nullptr && destination != nullptr) CharToOemA(source, destination);
}

void PlatOemToAnsi(const char* source, char* destination) {
  if (source != nullptr && destination != nullptr) OemToCharA(source, destination);
}

int PlatOemCodePage() { return static_cast<int>(GetOEMCP()); }
int PlatAnsiCodePage() { return static_cast<int>(GetACP()); }
bool PlatSetCodePages(int, int) { return false; }

namespace {

bool LeadSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

int Characters(const wchar_t* wide, int length) {
  int count = 0;
  for (int i = 0; i < length; ++i, ++count)
    if (LeadSurrogate(wide[i]) && i + 1 < length) ++i;
  return count;
}

// Converts text (NUL-terminated, in code page `from`) into code page `to`,
// character by character; answers the characters lost or replaced.
int Convert(UINT from, UINT to, const char* source, char* destination, size_t destinationSize) {
  if (destination == nullptr || destinationSize == 0) return source != nullptr;
  destination[0] = '\0';
  if (source == nullptr || *source == '\0') return 0;
  wchar_t wide[1024];
  int wideLength = MultiByteToWideChar(from, 0, source, -1, wide, 1024);
  if (wideLength == 0) return static_cast<int>(std::strlen(source));
  --wideLength;  // the terminator
  bool toUtf8 = to == CP_UTF8;
  int failed = 0;
  size_t used = 0;
  for (int i = 0, units = 1; i < wideLength; i += units) {
    units = LeadSurrogate(wide[i]) && i + 1 < wideLength ? 2 : 1;
    char out[8];
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(to, toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide + i, units,
                                     out, sizeof out, toUtf8 ? nullptr : "?",
                                     toUtf8 ? nullptr : &usedDefault);
    bool lost = length <= 0 || usedDefault || wide[i] == 0xFFFD;
    if (length <= 0) {
      out[0] = '?';
      length = 1;
    }
    if (used + static_cast<size_t>(length) >= destinationSize) {
      failed += Characters(wide + i, wideLength - i);  // cut: the rest is lost
      break;
    }
    failed += lost;
    std::memcpy(destination + used, out, static_cast<size_t>(length));
    used += static_cast<size_t>(length);
  }
  destination[used] = '\0';
  return failed;
}

}  // namespace

int PlatOemToUtf8(const char* source, char* destination, size_t destinationSize) {
  return Convert(CP_OEMCP, CP_UTF8, source, destination, destinationSize);
}

int PlatUtf8ToOem(const char* source, char* destination, size_t destinationSize) {
  return Convert(CP_UTF8, CP_OEMCP, source, destination, destinationSize);
}

namespace {

// The Windows code page of a charset name, 0 for a name it has none for.
UINT CodePageOf(const char* name) {
  if (strncasecmp(name, "CP", 2) == 0) return static_cast<UINT>(std::atoi(name + 2));
  if (strncasecmp(name, "WINDOWS-", 8) == 0) return static_cast<UINT>(std::atoi(name + 8));
  if (strncasecmp(name, "ISO-8859-", 9) == 0) return 28590 + static_cast<UINT>(std::atoi(name + 9));
  if (strcasecmp(name, "KOI8-R") == 0) return 20866;
  if (strcasecmp(name, "KOI8-U") == 0) return 21866;
  return 0;
}

}  // namespace

bool PlatCharsetToUnicode(const char* charset, uint32_t table[256]) {
  if (charset == nullptr || table == nullptr) return false;
  const UINT cp = CodePageOf(charset);
  if (cp == 0 || !IsValidCodePage(cp)) return false;
  for (int b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2];
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    table[b] = n == 1 ? static_cast<uint32_t>(out[0]) : kPlatNoChar;
  }
  return true;
}

bool PlatNameFromSystem(const char* systemName, char* oem, size_t size) {
  return systemName != nullptr && PlatUtf8ToOem(systemName, oem, size) == 0;
}

bool PlatNameToSystem(const char* oem, char* systemName, size_t size) {
  return oem != nullptr && PlatOemToUtf8(oem, systemName, size) == 0;
}
