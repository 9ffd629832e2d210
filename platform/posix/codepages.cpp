// The OEM and ANSI code pages on POSIX: settings of the host, defaulting from
// the locale (866/1251 for Russian, else 437/1252). Each code page is turned
// into a byte -> Unicode table with iconv once (the table any 8-bit charset
// gets from PlatCharsetToUnicode); every conversion is then a table lookup.
// Bytes a code page does not define, and Unicode characters the other side
// lacks, become '?'.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/system_path.h"

namespace {

// This value lies above 0x10FFFF, the last Unicode character, so it can't be mistaken for a
// decoded one. TakeUtf8 also returns it for malformed input.
constexpr uint32_t kUndefined = kPlatNoChar;

// Holds both directions of one page: toUnicode is indexed by the byte, fromUnicode is searched by
// character. Only the first entries elements of fromUnicode count; what lies behind them is
// meaningless.
struct CodePage {
  int number;
  uint32_t toUnicode[256];  // kUndefined for bytes the page lacks
  struct Entry {
    uint32_t unicode;
    unsigned char byte;
  } fromUnicode[256];  // sorted by unicode
  int entries;
};

// The static instance starts zeroed, so ready is false until Install or InstallAsciiOnly has
// filled everything else. Readers reach it through Pages(), which sees to that.
struct CodePageState {
  bool ready;
  CodePage oem, ansi;
  unsigned char oemToAnsi[256], ansiToOem[256];
};

CodePageState pages;

bool LoadCodePage(int number, CodePage* page) {
  char name[16];
  std::snprintf(name, sizeof name, "CP%d", number);
  if (!PlatCharsetToUnicode(name, page->toUnicode)) return false;
  page->number = number;
  page->entries = 0;
  for (int b = 0; b < 256; ++b)
    if (page->toUnicode[b] != kUndefined)
      page->fromUnicode[page->entries++] = {page->toUnicode[b], static_cast<unsigned char>(b)};
  // The sort must be stable: when two bytes stand for the same character they stay in byte order,
  // and the lower_bound in ByteOf then picks the lowest byte.
  std::stable_sort(page->fromUnicode, page->fromUnicode + page->entries,
                   [](const CodePage::Entry& a, const CodePage::Entry& b) {
                     return a.unicode < b.unicode;
                   });
  return true;
}

// Answers the byte for a Unicode character, or -1.
int ByteOf(const CodePage& page, uint32_t unicode) {
  const CodePage::Entry* end = page.fromUnicode + page.entries;
  const CodePage::Entry* hit = std::lower_bound(
      page.fromUnicode, end, unicode,
      [](const CodePage::Entry& entry, uint32_t value) { return entry.unicode < value; });
  return hit != end && hit->unicode == unicode ? hit->byte : -1;
}

// Links the two pages through Unicode, so both must be loaded first. With 866 and 1251, OEM byte
// 0x80 is U+0410, which the ANSI page holds at 0xC0; hence oemToAnsi[0x80] = 0xC0 and
// ansiToOem[0xC0] = 0x80.
void BuildCrossTables(CodePageState& state) {
  for (int b = 0; b < 256; ++b) {
    uint32_t viaOem = state.oem.toUnicode[b];
    int ansi = viaOem == kUndefined ? -1 : ByteOf(state.ansi, viaOem);
    state.oemToAnsi[b] = static_cast<unsigned char>(ansi < 0 ? '?' : ansi);
    uint32_t viaAnsi = state.ansi.toUnicode[b];
    int oem = viaAnsi == kUndefined ? -1 : ByteOf(state.oem, viaAnsi);
    state.ansiToOem[b] = static_cast<unsigned char>(oem < 0 ? '?' : oem);
  }
}

bool LocaleIsRussian() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ru_RU answers
    // false.
    if (value != nullptr && *value != '\0') return std::strncmp(value, "ru", 2) == 0;
  }
  return false;
}

// Builds the whole state aside and copies it over pages only when both code pages loaded, so a
// failure leaves the current setting untouched.
bool Install(int oemNumber, int ansiNumber) {
  static CodePageState fresh;
  if (!LoadCodePage(oemNumber, &fresh.oem) || !LoadCodePage(ansiNumber, &fresh.ansi))
    return false;
  BuildCrossTables(fresh);
  fresh.ready = true;
  pages = fresh;
  return true;
}

// Without iconv data for the pages, ASCII passes and everything else is '?'.
void InstallAsciiOnly() {
  // Runs only while pages is still in its zeroed state, so number remains 0 for both pages. Byte
  // and character are equal here, so fromUnicode is already in sorted order.
  for (CodePage* page : {&pages.oem, &pages.ansi}) {
    page->entries = 0x80;
    for (int b = 0; b < 256; ++b) {
      page->toUnicode[b] = b < 0x80 ? static_cast<uint32_t>(b) : kUndefined;
      if (b < 0x80) page->fromUnicode[b] = {static_cast<uint32_t>(b), static_cast<unsigned char>(b)};
    }
  }
  BuildCrossTables(pages);
  pages.ready = true;
}

// Sets the pages up on first use. A successful PlatSetCodePages before that sets ready, and the
// locale is then never consulted.
const CodePageState& Pages() {
  if (!pages.ready) {
    bool russian = LocaleIsRussian();
    if (!Install(russian ? 866 : 437, russian ? 1251 : 1252)) InstallAsciiOnly();
  }
  return pages;
}

// Each byte is read before its own place is written, and one byte always yields one byte, which is
// what lets source and destination be the same buffer.
void MapBytes(const unsigned char (&table)[256], const char* source, char* destination) {
  if (source == nullptr || destination == nullptr) return;
  for (; *source != '\0'; ++source, ++destination)
    *destination = static_cast<char>(table[static_cast<unsigned char>(*source)]);
  *destination = '\0';
}

int Utf8Length(uint32_t unicode) {
  return unicode < 0x80 ? 1 : unicode < 0x800 ? 2 : unicode < 0x10000 ? 3 : 4;
}

// Writes one to four bytes and no terminator; the caller provides the room. U+0410 takes two: the
// last is 0x80 | 0x10 = 0x90, the remaining 0x10 joins the lead 0xC0 to give 0xD0.
void PutUtf8(uint32_t unicode, char* out) {
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  int length = Utf8Length(unicode);
  if (length == 1) {
    bytes[0] = static_cast<unsigned char>(unicode);
    return;
  }
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int i = length - 1; i > 0; --i, unicode >>= 6)
    bytes[i] = static_cast<unsigned char>(0x80 | (unicode & 0x3F));
  bytes[0] = static_cast<unsigned char>(kLead[length] | unicode);
}

// Decodes one UTF-8 character at *text, advancing it; answers kUndefined for
// a malformed sequence (one byte is then skipped).
uint32_t TakeUtf8(const unsigned char*& text) {
  unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  // The number of continuation bytes the lead byte announces. Leads from 0xF8 up fall into the
  // 0xE0 case here, so the next line has to refuse them separately.
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8) return kUndefined;
  // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes.
  uint32_t unicode = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The terminating NUL is no continuation byte, so a sequence cut by the end of the text stops
    // here and nothing beyond the NUL is read.
    if ((text[i] & 0xC0) != 0x80) return kUndefined;
    unicode = unicode << 6 | (text[i] & 0x3F);
  }
  text += extra;
  // Refuses over-long forms: C0 80 decodes to 0, which needs one byte, not two. By now text has
  // moved past the whole sequence, not just its lead.
  if (Utf8Length(unicode) != extra + 1 || unicode > 0x10FFFF) return kUndefined;
  return unicode;
}

}  // namespace

bool PlatCharsetToUnicode(const char* charset, uint32_t table[256]) {
  if (charset == nullptr || table == nullptr) return false;
  // The explicit little-endian form gives four bytes per character without a byte-order mark, so
  // the table can be put together the same way on any host.
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8];
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    // Returns the converter to its initial state, so that a byte that failed or was incomplete
    // can't affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte counts as defined only when it yields exactly one character by itself; a lead byte of
    // a multi-byte charset does not.
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
              sizeof out - outLeft == 4;
    table[b] = ok ? (out[0] | out[1] << 8 | out[2] << 16 | uint32_t{out[3]} << 24) : kUndefined;
  }
  iconv_close(cd);
  return true;
}

void PlatAnsiToOem(const char* source, char* destination) {
  MapBytes(Pages().ansiToOem, source, destination);
}

void PlatOemToAnsi(const char* source, char* destination) {
  MapBytes(Pages().oemToAnsi, source, destination);
}

int PlatOemCodePage() { return Pages().oem.number; }
int PlatAnsiCodePage() { return Pages().ansi.number; }

bool PlatSetCodePages(int oemCodePage, int ansiCodePage) {
  return Install(oemCodePage, ansiCodePage);
}

int PlatOemToUtf8(const char* source, char* destination, size_t destinationSize) {
  if (destination == nullptr || destinationSize == 0) return source != nullptr;
  const CodePage& oem = Pages().oem;
  int failed = 0;
  size_t used = 0;
  for (const char* p = source; p != nullptr && *p != '\0'; ++p) {
    uint32_t unicode = oem.toUnicode[static_cast<unsigned char>(*p)];
    if (unicode == kUndefined) {
      unicode = '?';
      ++failed;
    }
    size_t length = static_cast<size_t>(Utf8Length(unicode));
    // The >= keeps one byte for the terminator, and a character is written whole or not at all.
    // With size 4 and used 2, a two-byte character no longer fits.
    if (used + length >= destinationSize) {
      failed += static_cast<int>(std::strlen(p));  // cut: the rest is lost
      break;
    }
    PutUtf8(unicode, destination + used);
    used += length;
  }
  destination[used] = '\0';
  return failed;
}

int PlatUtf8ToOem(const char* source, char* destination, size_t destinationSize) {
  if (destination == nullptr || destinationSize == 0) return source != nullptr;
  const CodePage& oem = Pages().oem;
  int failed = 0;
  size_t used = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(source);
  while (p != nullptr && *p != '\0') {
    if (used + 1 >= destinationSize) {
      while (*p != '\0') {  // cut: the rest is lost
        // Stepping by TakeUtf8 counts the lost rest in characters rather than in bytes.
        TakeUtf8(p);
        ++failed;
      }
      break;
    }
    uint32_t unicode = TakeUtf8(p);
    int byte = unicode == kUndefined ? -1 : ByteOf(oem, unicode);
    if (byte < 0) ++failed;
    destination[used++] = static_cast<char>(byte < 0 ? '?' : byte);
  }
  destination[used] = '\0';
  return failed;
}

namespace {

// Accepts capitals only, matching the %02X that PlatNameFromSystem writes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool PlatNameFromSystem(const char* systemName, char* oem, size_t size) {
  if (systemName == nullptr || oem == nullptr || size == 0) return false;
  const CodePage& page = Pages().oem;
  size_t used = 0;
  for (const char* p = systemName; *p != '\0';) {
    const int length = PlatUtf8Length(p, std::strlen(p));
    uint32_t unicode = kUndefined;
    if (length > 0) {
      const auto* text = reinterpret_cast<const unsigned char*>(p);
      unicode = TakeUtf8(text);
    }
    // U+007F is escaped even though the page may have it, because its plain byte would be read
    // back as the start of an escape.
    const int byte = unicode == kUndefined || unicode == 0x7F ? -1 : ByteOf(page, unicode);
    const int taken = length > 0 ? length : 1;
    if (byte >= 0) {
      if (used + 1 >= size) return false;
      oem[used++] = static_cast<char>(byte);
    } else {
      for (int i = 0; i < taken; ++i) {
        // Needs room for three characters and the NUL that snprintf adds. A stray byte 0xE9
        // becomes 0x7F, 'E', '9'.
        if (used + 3 >= size) return false;
        std::snprintf(oem + used, 4, "%c%02X", kPlatNameEscape, static_cast<unsigned char>(p[i]));
        used += 3;
      }
    }
    p += taken;
  }
  oem[used] = '\0';
  return true;
}

// The inverse of PlatNameFromSystem: escapes turn back into raw bytes, other bytes go through the
// OEM page to UTF-8. On false the output may be partly written and unterminated.
bool PlatNameToSystem(const char* oem, char* systemName, size_t size) {
  if (oem == nullptr || systemName == nullptr || size == 0) return false;
  const CodePage& page = Pages().oem;
  size_t used = 0;
  for (const char* p = oem; *p != '\0'; ++p) {
    char bytes[4];
    size_t length = 1;
    if (*p == kPlatNameEscape) {
      // The second digit is looked at only when the first is valid, so an escape at the very end
      // of the text is refused without reading past its NUL.
      const int high = HexDigit(p[1]), low = high < 0 ? -1 : HexDigit(p[2]);
      if (low < 0) return false;
      bytes[0] = static_cast<char>(high << 4 | low);
      p += 2;
    } else {
      const uint32_t unicode = page.toUnicode[static_cast<unsigned char>(*p)];
      // Fails instead of putting '?', since a substituted character would name a different file.
      if (unicode == kUndefined) return false;
      length = static_cast<size_t>(Utf8Length(unicode));
      PutUtf8(unicode, bytes);
    }
    if (used + length >= size) return false;
    std::memcpy(systemName + used, bytes, length);
    used += length;
  }
  systemName[used] = '\0';
  return true;
}

// An empty path is refused here, although PlatNameToSystem would convert it to an empty name.
bool SystemPath(const char* oemPath, char (&utf8)[kSystemPathMax]) {
  if (oemPath == nullptr || *oemPath == '\0') return false;
  return PlatNameToSystem(oemPath, utf8, kSystemPathMax);
}
