// Segment-by-segment wildcard matching. Taking each segment at its leftmost
// place is enough: when a later segment has no place after the earlier ones,
// starting the earlier ones further right only leaves less room, so no other
// start can succeed either.
#include "commands/wildcard.h"

namespace {

bool SegmentAt(const WildcardPattern& p, int segment, const uint8_t* text, int pos, const uint8_t* fold) {
  const uint8_t* k = p.key + p.segmentStart[segment];
  const int length = p.segmentLength[segment];
  for (int i = 0; i < length; ++i)
    if (k[i] != p.anyChar && fold[text[pos + i]] != k[i]) return false;
  return true;
}

// The leftmost place at or after from where the segment lies inside
// text[0 … end); -1 when there is none.
int FindSegment(const WildcardPattern& p, int segment, const uint8_t* text, int from, int end,
                const uint8_t* fold) {
  const int last = end - p.segmentLength[segment];
  const uint8_t first = p.key[p.segmentStart[segment]];
  const bool literalFirst = first != p.anyChar;
  for (int pos = from; pos <= last; ++pos) {
    if (literalFirst) {
      while (pos <= last && fold[text[pos]] != first) ++pos;
      if (pos > last) break;
    }
    if (SegmentAt(p, segment, text, pos, fold)) return pos;
  }
  return -1;
}

bool FindAnywhere(const WildcardPattern& p, const uint8_t* text, int n, int start, const uint8_t* fold,
                  int* matchStart, int* matchLength) {
  int pos = start;
  int begin = start;
  for (int s = 0; s < p.segmentCount; ++s) {
    const int at = FindSegment(p, s, text, pos, n, fold);
    if (at < 0) return false;
    if (s == 0 && !p.leadingRun) begin = at;
    pos = at + p.segmentLength[s];
  }
  *matchStart = begin;
  *matchLength = pos - begin;
  return true;
}

bool FindWhole(const WildcardPattern& p, const uint8_t* text, int n, int start, const uint8_t* fold,
               int* matchStart, int* matchLength) {
  int first = 0;
  int last = p.segmentCount;  // segments first … last - 1 float between the anchored ones
  int pos = start;
  int end = n;
  if (p.segmentCount == 0) {
    if (!p.hasRun && start != n) return false;
  } else if (!p.hasRun) {
    if (n - start != p.segmentLength[0] || !SegmentAt(p, 0, text, start, fold)) return false;
    first = last = 1;
  } else {
    if (!p.leadingRun) {
      if (n - start < p.segmentLength[0] || !SegmentAt(p, 0, text, start, fold)) return false;
      pos = start + p.segmentLength[0];
      first = 1;
    }
    if (!p.trailingRun && last > first) {
      end = n - p.segmentLength[last - 1];
      if (end < pos || !SegmentAt(p, last - 1, text, end, fold)) return false;
      --last;
    }
    for (int s = first; s < last; ++s) {
      const int at = FindSegment(p, s, text, pos, end, fold);
      if (at < 0) return false;
      pos = at + p.segmentLength[s];
    }
  }
  *matchStart = start;
  *matchLength = n - start;
  return true;
}

}  // namespace

const uint8_t kSameByte[256] = {
#define TABULOR_ROW(r) r, r + 1, r + 2, r + 3, r + 4, r + 5, r + 6, r + 7
#define TABULOR_ROWS(r) TABULOR_ROW(r), TABULOR_ROW(r + 8)
    TABULOR_ROWS(0),   TABULOR_ROWS(16),  TABULOR_ROWS(32),  TABULOR_ROWS(48),
    TABULOR_ROWS(64),  TABULOR_ROWS(80),  TABULOR_ROWS(96),  TABULOR_ROWS(112),
    TABULOR_ROWS(128), TABULOR_ROWS(144), TABULOR_ROWS(160), TABULOR_ROWS(176),
    TABULOR_ROWS(192), TABULOR_ROWS(208), TABULOR_ROWS(224), TABULOR_ROWS(240),
#undef TABULOR_ROWS
#undef TABULOR_ROW
};

void CompileWildcard(const char* key, int length, char anyChar, char anyRun, WildcardPattern* out) {
  *out = WildcardPattern{};
  if (length > kWildcardKeyMax - 1) length = kWildcardKeyMax - 1;
  out->key = reinterpret_cast<const uint8_t*>(key);
  out->anyChar = static_cast<uint8_t>(anyChar);
  const bool runs = anyRun != 0 && anyRun != anyChar;
  int i = 0;
  while (i < length) {
    if (runs && key[i] == anyRun) {
      out->hasRun = true;
      if (i == 0) out->leadingRun = true;
      ++i;
      continue;
    }
    const int begin = i;
    while (i < length && !(runs && key[i] == anyRun)) ++i;
    out->segmentStart[out->segmentCount] = static_cast<int16_t>(begin);
    out->segmentLength[out->segmentCount] = static_cast<int16_t>(i - begin);
    ++out->segmentCount;
    out->minLength = static_cast<int16_t>(out->minLength + i - begin);
  }
  out->trailingRun = runs && length > 0 && key[length - 1] == anyRun;
}

bool FindWildcard(const WildcardPattern& p, const uint8_t* text, int n, int start, const uint8_t* fold,
                  bool whole, int* matchStart, int* matchLength) {
  if (start < 0 || start > n || n - start < p.minLength) return false;
  return whole ? FindWhole(p, text, n, start, fold, matchStart, matchLength)
               : FindAnywhere(p, text, n, start, fold, matchStart, matchLength);
}

int CountRunWildcards(const char* text, char anyChar, char anyRun) {
  if (anyRun == 0 || anyRun == anyChar) return 0;
  int count = 0;
  for (; *text; ++text)
    if (*text == anyRun) ++count;
  return count;
}
