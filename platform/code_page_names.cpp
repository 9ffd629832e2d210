// Code pages by the names other programs give them: the language-driver
// byte of DBF headers, the text of a code page file (.cpg), and the charset
// names the conversion tables are built from; with the simple Unicode case
// mapping that makes a single-byte page's upper-case table. Only pages the
// platform converts byte by byte (and UTF-8) are named; multi-byte East
// Asian pages and pages without conversion tables answer 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"

namespace {

struct MarkPage {
  uint8_t mark;
  int page;
};

// Marks in the order a page's own mark is looked up: the first row of a
// page is the mark written for it.
constexpr MarkPage kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x65, 866},  {0x64, 852},  {0x66, 865},
    {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}, {0x6A, 737},
    {0x6B, 857},  {0x67, 861},  {0x6C, 863},  {0x24, 860},  {0x7C, 874},  {0x7D, 1255},
    {0x7E, 1256}, {0x26, 866},  {0x58, 1252}, {0x59, 1252}, {0x08, 865},  {0x0A, 850},
    {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},  {0x10, 850},  {0x11, 437},
    {0x12, 850},  {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865},  {0x18, 437},
    {0x19, 437},  {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},  {0x1F, 852},
    {0x22, 852},  {0x23, 852},  {0x25, 850},  {0x37, 850},  {0x40, 852},  {0x50, 874},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x09, 437},
};

constexpr uint8_t kSystemAnsiMark = 0x57;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The text between blanks, line ends and a UTF-8 byte-order mark, upper-cased
// without inner blanks and dashes ("ansi 1251" -> "ANSI1251").
size_t Squeezed(const char* text, size_t length, char* out, size_t size) {
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    text += 3;
    length -= 3;
  }
  size_t n = 0;
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-' || c == '_') continue;
    if (n + 1 >= size) return 0;
    out[n++] = Upper(c);
  }
  out[n] = '\0';
  return n;
}

// The decimal number that is all of text, or -1.
int Number(const char* text) {
  if (*text == '\0' || std::strlen(text) > 6) return -1;
  int value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return -1;
    value = value * 10 + (*text - '0');
  }
  return value;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

constexpr int kIsoBase = 28590;  // ISO-8859-n is code page 28590 + n
constexpr int kKoi8R = 20866, kKoi8U = 21866;

// Latin Extended-A pairs capitals at even code points, except these ranges.
bool OddUpperLatinA(uint32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }
bool PairedLatinA(uint32_t c) {
  return c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
         c != 0x178;
}

// The byte of table that holds character c, or -1 (also for kPlatNoChar).
int ByteOf(const uint32_t table[256], uint32_t c) {
  if (c == kPlatNoChar) return -1;
  for (int b = 0; b < 256; ++b)
    if (table[b] == c) return b;
  return -1;
}

uint8_t Fallback(int b) { return static_cast<uint8_t>(b < 0x80 ? b : '?'); }

}  // namespace

int PlatCodePageOfMark(uint8_t mark, int ansiCodePage) {
  if (mark == kSystemAnsiMark) return ansiCodePage;
  for (const MarkPage& m : kMarks)
    if (m.mark == mark) return m.page;
  return 0;
}

uint8_t PlatMarkOfCodePage(int codePage) {
  for (const MarkPage& m : kMarks)
    if (m.page == codePage) return m.mark;
  return 0;
}

int PlatCodePageOfName(const char* text, size_t length, int oemCodePage, int ansiCodePage) {
  char name[32];
  if (text == nullptr || Squeezed(text, length, name, sizeof name) == 0) return 0;
  if (std::strcmp(name, "UTF8") == 0) return kPlatUtf8CodePage;
  if (std::strcmp(name, "OEM") == 0) return oemCodePage;
  if (std::strcmp(name, "ANSI") == 0) return ansiCodePage;
  if (std::strcmp(name, "KOI8R") == 0) return kKoi8R;
  if (std::strcmp(name, "KOI8U") == 0) return kKoi8U;
  if (StartsWith(name, "LDID/")) {
    const int mark = Number(name + 5);
    return mark >= 0 && mark < 256 ? PlatCodePageOfMark(static_cast<uint8_t>(mark), ansiCodePage) : 0;
  }
  for (const char* iso : {"ISO8859", "8859"}) {
    if (!StartsWith(name, iso)) continue;
    const int part = Number(name + std::strlen(iso));
    return part >= 1 && part <= 16 ? kIsoBase + part : 0;
  }
  // A number, after the words programs put before it.
  const char* digits = name;
  for (const char* word : {"WINDOWS", "ANSI", "OEM", "IBM", "DOS", "CP", "MS"})
    if (StartsWith(digits, word)) {
      digits += std::strlen(word);
      break;
    }
  const int page = Number(digits);
  return page > 0 ? page : 0;
}

void PlatCharsetName(int codePage, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  if (codePage == kPlatUtf8CodePage) std::snprintf(out, size, "UTF-8");
  else if (codePage == kKoi8R) std::snprintf(out, size, "KOI8-R");
  else if (codePage == kKoi8U) std::snprintf(out, size, "KOI8-U");
  else if (codePage > kIsoBase && codePage <= kIsoBase + 16) std::snprintf(out, size, "ISO-8859-%d", codePage - kIsoBase);
  else std::snprintf(out, size, "CP%d", codePage);
}

int PlatUtf8Length(const char* text, size_t n) {
  if (text == nullptr || n == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length > n || bytes[1] < low || bytes[1] > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  return static_cast<int>(length);
}

uint32_t PlatUnicodeUpper(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c == 0xB5) return 0x39C;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (PairedLatinA(c)) return OddUpperLatinA(c) ? ((c & 1) ? c : c - 1) : (c & ~1u);
  if (c == 0x17F) return 'S';
  if (c == 0x192) return 0x191;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x460 && c <= 0x4BF) return c & ~1u;
  return c;
}

uint32_t PlatUnicodeLower(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (PairedLatinA(c)) return OddUpperLatinA(c) ? ((c & 1) ? c + 1 : c) : (c | 1u);
  if (c == 0x191) return 0x192;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x460 && c <= 0x4BF) return c | 1u;
  return c;
}

void PlatBuildCharsetTables(const uint32_t charset[256], const uint32_t oem[256],
                            PlatCharsetTables* tables) {
  for (int b = 0; b < 256; ++b) {
    const int o = b < 0x20 ? b : ByteOf(oem, charset[b]);
    tables->decode[b] = static_cast<uint8_t>(o >= 0 ? o : Fallback(b));
    const int e = b < 0x20 ? b : ByteOf(charset, oem[b]);
    tables->encode[b] = static_cast<uint8_t>(e >= 0 ? e : Fallback(b));
    const int up = ByteOf(charset, charset[b] == kPlatNoChar ? kPlatNoChar : PlatUnicodeUpper(charset[b]));
    const int low = ByteOf(charset, charset[b] == kPlatNoChar ? kPlatNoChar : PlatUnicodeLower(charset[b]));
    tables->upper[b] = static_cast<uint8_t>(up >= 0 ? up : b);
    tables->lower[b] = static_cast<uint8_t>(low >= 0 ? low : b);
  }
}

void PlatShownName(const char* oem, char* shown, size_t size) {
  if (shown == nullptr || size == 0) return;
  size_t used = 0;
  for (const char* p = oem ? oem : ""; *p != '\0' && used + 1 < size;) {
    if (*p != kPlatNameEscape) {
      shown[used++] = *p++;
      continue;
    }
    // A run of escapes: their bytes read as UTF-8, one mark a character.
    char bytes[4];
    size_t count = 0;
    for (const char* e = p; count < sizeof bytes && e[0] == kPlatNameEscape && e[1] != '\0' && e[2] != '\0'; e += 3) {
      const char digits[3] = {e[1], e[2], '\0'};
      bytes[count++] = static_cast<char>(std::strtol(digits, nullptr, 16));
    }
    const int length = count > 0 ? PlatUtf8Length(bytes, count) : 0;
    p += count == 0 ? 1 : 3 * static_cast<size_t>(length > 0 ? length : 1);
    shown[used++] = '?';
  }
  shown[used] = '\0';
}
