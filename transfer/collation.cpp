// The ranks of an alphabet's order: each character folded to its lower case,
// then weighed by its base letter and, among the letters of one base, by the
// accented letter itself.
#include "transfer/collation.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

// The base letters of Latin Extended-A, U+0100 ... U+017F.
constexpr char kLatinA[] =
    "aaaaaa" "cccccccc" "dddd" "eeeeeeeeee" "gggggggg" "hhhh" "iiiiiiiiii" "ii" "jj" "kkk" "llllllllll"
    "nnnnnnnnn" "oooooo" "oo" "rrrrrr" "ssssssss" "tttttt" "uuuuuuuuuuuu" "ww" "yyy" "zzzzzz" "s";
static_assert(sizeof kLatinA - 1 == 0x80);
// The base letters of the Latin-1 letters U+00C0 ... U+00FF ('-' for the two
// signs among them).
constexpr char kLatin1[] = "aaaaaaaceeeeiiii" "dnooooo-ouuuuyts" "aaaaaaaceeeeiiii" "dnooooo-ouuuuyty";
static_assert(sizeof kLatin1 - 1 == 0x40);

// Latin Extended-A pairs upper and lower case at neighbouring code points.
uint32_t FoldLatinA(uint32_t u) {
  if (u == 0x130 || u == 0x131 || u == 0x138 || u == 0x149 || u == 0x17F) return u;
  if (u == 0x178) return 0xFF;
  const bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
  return (u & 1) == (oddUpper ? 1u : 0u) ? u + 1 : u;
}

uint32_t Fold(uint32_t u) {
  if (u >= 'A' && u <= 'Z') return u + 32;
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 32;
  if (u >= 0x100 && u <= 0x17F) return FoldLatinA(u);
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return u + 32;
  if (u >= 0x410 && u <= 0x42F) return u + 32;
  if (u >= 0x400 && u <= 0x40F) return u + 80;
  if (u >= 0x490 && u <= 0x4BF && (u & 1) == 0) return u + 1;
  return u;
}

// Cyrillic letters ordered right after another: ё after е, є after е, і and
// ї after и, ґ after г, ў after у.
uint32_t CyrillicBase(uint32_t u) {
  switch (u) {
    case 0x451: case 0x454: return 0x435;
    case 0x456: case 0x457: return 0x438;
    case 0x491: return 0x433;
    case 0x45E: return 0x443;
    default: return 0;
  }
}

// Base letter above, the letter itself below.
uint64_t Weight(uint32_t c, uint32_t byte) {
  if (c == kPlatNoChar) return (uint64_t{0xFFFFFFFF} << 32) | byte;
  const uint32_t u = Fold(c);
  uint32_t base = u;
  if (u >= 0xE0 && u <= 0xFF && kLatin1[u - 0xC0] != '-') base = static_cast<uint8_t>(kLatin1[u - 0xC0]);
  else if (u == 0xDF) base = 's';
  else if (u >= 0x100 && u <= 0x17F) base = static_cast<uint8_t>(kLatinA[u - 0x100]);
  else if (const uint32_t cyrillic = CyrillicBase(u)) base = cyrillic;
  return (uint64_t{base} << 32) | (base == u ? 0 : u);
}

}  // namespace

void BuildCollation(const uint32_t chars[256], uint8_t ranks[256]) {
  uint64_t weights[256];
  uint8_t order[256];
  for (uint32_t b = 0; b < 256; ++b) {
    weights[b] = Weight(chars[b], b);
    order[b] = static_cast<uint8_t>(b);
  }
  std::stable_sort(order, order + 256, [&](uint8_t x, uint8_t y) { return weights[x] < weights[y]; });
  uint32_t rank = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    if (i > 0 && weights[order[i]] != weights[order[i - 1]]) ++rank;
    ranks[order[i]] = static_cast<uint8_t>(rank);
  }
}
