// The wildcard matcher against a plain reference: a state-set automaton that
// tries every start. Both must agree on whether a key matches, where and how
// long: anywhere, the leftmost start at or after the given one (a leading
// run makes it that one) and the shortest length from it; whole, the key
// must take the text from start to its end.
//
// Input: byte 0 the mode (bit 0 whole, bit 1 upper-case fold, bit 2 no run
// wildcard), byte 1 the start, byte 2 the key's length; then the key, then
// the text (at most 300 bytes). The wildcards are '?' and '*' as the search
// dialog has them, so that the fuzzer meets them often.
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "commands/wildcard.h"

namespace {

constexpr char kAnyChar = '?';
constexpr char kAnyRun = '*';
constexpr int kTextMax = 300;

using States = std::bitset<kWildcardKeyMax + 1>;

struct Reference {
  const uint8_t* key;
  int length;
  bool runs;
  States runAt;                // key positions holding the run wildcard
  States takes[256];           // key positions that take this (folded) byte

  // Adds the positions reachable by letting runs match nothing.
  States Closure(States s) const {
    for (;;) {
      const States next = s | ((s & runAt) << 1);
      if (next == s) return s;
      s = next;
    }
  }
  // The shortest end e >= from at which the key matches text[from, e)
  // entirely; -1 when none does up to n.
  int ShortestEnd(const uint8_t* text, int n, int from, const uint8_t* fold) const {
    States s = Closure(States().set(0));
    for (int e = from;; ++e) {
      if (s.test(static_cast<size_t>(length))) return e;
      if (e == n || s.none()) return -1;
      s = Closure(((s & takes[fold[text[e]]]) << 1) | (s & runAt));
    }
  }
  bool MatchesWhole(const uint8_t* text, int n, int from, const uint8_t* fold) const {
    States s = Closure(States().set(0));
    for (int e = from; e < n && s.any(); ++e) s = Closure(((s & takes[fold[text[e]]]) << 1) | (s & runAt));
    return s.test(static_cast<size_t>(length));
  }
};

Reference MakeReference(const uint8_t* key, int length, bool runs) {
  Reference r{key, length, runs, {}, {}};
  for (int i = 0; i < length; ++i) {
    if (runs && key[i] == kAnyRun) {
      r.runAt.set(static_cast<size_t>(i));
      continue;
    }
    for (int c = 0; c < 256; ++c)
      if (key[i] == kAnyChar || key[i] == c) r.takes[c].set(static_cast<size_t>(i));
  }
  return r;
}

uint8_t upper[256];
uint8_t same[256];

void MakeFolds() {
  for (int c = 0; c < 256; ++c) {
    same[c] = static_cast<uint8_t>(c);
    upper[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const bool folds = (MakeFolds(), true);
  (void)folds;
  const bool whole = data[0] & 1;
  const uint8_t* fold = (data[0] & 2) ? upper : same;
  const bool runs = !(data[0] & 4);
  size_t keyLength = data[2];
  if (keyLength > size - 3) keyLength = size - 3;
  const uint8_t* key = data + 3;
  const uint8_t* text = key + keyLength;
  int n = static_cast<int>(size - 3 - keyLength);
  if (n > kTextMax) n = kTextMax;
  const int start = n == 0 ? 0 : data[1] % (n + 1);

  WildcardPattern pattern;
  CompileWildcard(reinterpret_cast<const char*>(key), static_cast<int>(keyLength), kAnyChar, runs ? kAnyRun : 0,
                  &pattern);
  int at = -1;
  int length = -1;
  const bool found = FindWildcard(pattern, text, n, start, fold, whole, &at, &length);

  const Reference ref = MakeReference(key, static_cast<int>(keyLength), runs);
  bool expected = false;
  int expectedAt = -1;
  int expectedLength = -1;
  if (whole) {
    expected = ref.MatchesWhole(text, n, start, fold);
    expectedAt = start;
    expectedLength = n - start;
  } else {
    for (int s = start; s <= n && !expected; ++s) {
      const int e = ref.ShortestEnd(text, n, s, fold);
      if (e < 0) continue;
      expected = true;
      expectedAt = s;
      expectedLength = e - s;
    }
  }
  if (found != expected) std::abort();
  if (found && (at != expectedAt || length != expectedLength)) std::abort();
  return 0;
}
