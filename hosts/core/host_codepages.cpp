// The OEM code page's table, OEM <-> UTF-8 conversion and case mapping.
// Bytes below 0x20 and 0x7F are shown as the console's glyphs, as the
// console of the real host does, so that arrows and marks render.
#include "hosts/core/host_codepages.h"

#include <array>

#include "hosts/core/utf8.h"

namespace {

constexpr std::array<uint32_t, 32> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

struct OemState {
  uint32_t table[256];
  int codePage = 0;
};

OemState& Oem() {
  static OemState state = [] {
    OemState s;
    for (int b = 0; b < 256; ++b) s.table[b] = b < 0x80 ? b : kNoChar;
    return s;
  }();
  return state;
}

}  // namespace

std::string CharsetOfCodePage(int codePage) {
  char name[24];
  PlatCharsetName(codePage, name, sizeof name);
  return name;
}

void CodePagesSetOem(int codePage) {
  OemState& s = Oem();
  if (s.codePage == codePage) return;
  uint32_t table[256];
  if (!PlatCharsetToUnicode(CharsetOfCodePage(codePage).c_str(), table)) return;
  for (int b = 0; b < 256; ++b) s.table[b] = table[b];
  s.codePage = codePage;
}

int CodePagesOem() { return Oem().codePage; }

const uint32_t* OemTable() { return Oem().table; }

uint32_t HostOemToUnicode(unsigned char oem) {
  if (oem < 0x20) return kGlyphs[oem];
  if (oem == 0x7F) return 0x2302;
  const uint32_t c = Oem().table[oem];
  return c == kNoChar ? '?' : c;
}

bool HostUnicodeToOem(uint32_t unicode, unsigned char* oem) {
  for (int b = 0x20; b < 256; ++b)
    if (b != 0x7F && Oem().table[b] == unicode) {
      *oem = static_cast<unsigned char>(b);
      return true;
    }
  for (int b = 1; b < 0x20; ++b)
    if (kGlyphs[b] == unicode || static_cast<uint32_t>(b) == unicode) {
      *oem = static_cast<unsigned char>(b);
      return true;
    }
  return false;
}

std::string OemToUtf8(std::string_view oem) {
  std::string out;
  for (char ch : oem) {
    char bytes[4];
    out.append(bytes, WriteUtf8(HostOemToUnicode(static_cast<unsigned char>(ch)), bytes));
  }
  return out;
}

std::string Utf8ToOem(std::string_view utf8, int* missing) {
  std::string out;
  int misses = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char read = ReadUtf8(bytes + i, utf8.size() - i);
    i += read.length;
    const uint32_t c = read.status == kUtf8Complete ? read.codePoint : kNoChar;
    unsigned char b = '?';
    if (c == '\t' || c == '\n' || c == '\r') {
      b = static_cast<unsigned char>(c);
    } else if (c == kNoChar || !HostUnicodeToOem(c, &b)) {
      b = '?';
      ++misses;
    }
    out.push_back(static_cast<char>(b));
  }
  if (missing) *missing = misses;
  return out;
}

namespace {

unsigned char MapOem(unsigned char c, uint32_t (*map)(uint32_t)) {
  const uint32_t u = Oem().table[c];
  if (u == kNoChar) return c;
  const uint32_t m = map(u);
  if (m == u) return c;
  for (int b = 0; b < 256; ++b)
    if (Oem().table[b] == m) return static_cast<unsigned char>(b);
  return c;
}

}  // namespace

unsigned char OemUpper(unsigned char c) { return MapOem(c, PlatUnicodeUpper); }
unsigned char OemLower(unsigned char c) { return MapOem(c, PlatUnicodeLower); }
bool OemIsAlpha(unsigned char c) { return OemUpper(c) != c || OemLower(c) != c; }
