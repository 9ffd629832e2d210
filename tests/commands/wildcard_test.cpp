// Wildcard keys against texts: where the match starts and how long it is,
// anywhere and over the whole text, and keys full of runs that a
// backtracking matcher would spend exponential time on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "commands/wildcard.h"

namespace {

struct Case {
  const char* key;
  const char* text;
  bool whole;
  int start;     // where the search begins
  int at;        // -1: no match
  int length;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.whole ? "whole " : "") << '"' << c.key << "\" in \"" << c.text << "\" from " << c.start;
}

// 'a' … 'z' upper-cased, as a search that ignores case reads the text.
const uint8_t* AsciiUpper() {
  static uint8_t fold[256];
  std::memcpy(fold, kSameByte, 256);
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<uint8_t>(c - 32);
  return fold;
}

void Expect(const Case& c, char anyChar = '?', char anyRun = '%') {
  WildcardPattern p;
  CompileWildcard(c.key, static_cast<int>(std::strlen(c.key)), anyChar, anyRun, &p);
  int at = -7, length = -7;
  const bool found = FindWildcard(p, reinterpret_cast<const uint8_t*>(c.text), static_cast<int>(std::strlen(c.text)),
                                  c.start, AsciiUpper(), c.whole, &at, &length);
  ASSERT_EQ(found, c.at >= 0) << ::testing::PrintToString(c);
  if (!found) return;
  EXPECT_EQ(at, c.at) << ::testing::PrintToString(c);
  EXPECT_EQ(length, c.length) << ::testing::PrintToString(c);
}

class Patterns : public ::testing::TestWithParam<Case> {};

TEST_P(Patterns, MatchStartAndLength) { Expect(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Examples, Patterns, ::testing::Values(
    Case{"B%D", "ABCDE", false, 0, 1, 3},
    Case{"AAB", "AAAB", false, 0, 1, 3},
    Case{"%", "ABC", false, 0, 0, 0},
    Case{"A%", "ABC", true, 0, 0, 3},
    Case{"B%", "ABC", true, 0, -1, 0}));

INSTANTIATE_TEST_SUITE_P(Further, Patterns, ::testing::Values(
    // Leading, trailing and repeated runs.
    Case{"%CD", "ABCDE", false, 0, 0, 4},
    Case{"%CD", "ABCDE", false, 1, 1, 3},
    Case{"AB%", "ABCDE", false, 0, 0, 2},
    Case{"A%%%C", "ABC", false, 0, 0, 3},
    Case{"%%", "ABC", false, 2, 2, 0},
    Case{"A%B", "AXBXB", false, 0, 0, 3},
    Case{"A%B%C", "AXCBYC", false, 0, 0, 6},
    Case{"A%B%C", "ACB", false, 0, -1, 0},
    // One-character wildcards.
    Case{"A?C", "xABCx", false, 0, 1, 3},
    Case{"A?C", "AC", false, 0, -1, 0},
    Case{"???", "AB", false, 0, -1, 0},
    Case{"?B", "ABAB", false, 1, 2, 2},
    Case{"A?%D", "ABXD", false, 0, 0, 4},
    Case{"A%?D", "AD", false, 0, -1, 0},
    Case{"A%?D", "AXD", false, 0, 0, 3},
    // Letter case is read through the fold table; the key is prepared.
    Case{"SMITH", "john smith", false, 0, 5, 5},
    Case{"A", "aba", false, 1, 2, 1},
    Case{"XYZ", "ABC", false, 0, -1, 0},
    Case{"A", "ABC", false, 3, -1, 0},
    // Whole field: from the start to the end of the text.
    Case{"%C", "ABC", true, 0, 0, 3},
    Case{"A%C", "ABCBC", true, 0, 0, 5},
    Case{"A?C", "ABC", true, 0, 0, 3},
    Case{"A?C", "ABCC", true, 0, -1, 0},
    Case{"ABC", "ABC", true, 0, 0, 3},
    Case{"AB", "ABC", true, 0, -1, 0},
    Case{"A%B%C", "AXBYC", true, 0, 0, 5},
    Case{"A%B%C", "AXCYB", true, 0, -1, 0},
    Case{"%A%", "XAX", true, 0, 0, 3},
    Case{"AB%AB", "AB", true, 0, -1, 0},
    Case{"AB%AB", "ABAB", true, 0, 0, 4},
    Case{"B%", "ABC", true, 1, 1, 2},
    // Empty keys and texts.
    Case{"", "", true, 0, 0, 0},
    Case{"", "A", true, 0, -1, 0},
    Case{"%", "", true, 0, 0, 0},
    Case{"%", "", false, 0, 0, 0},
    Case{"A", "", false, 0, -1, 0}));

TEST(Wildcards, TheSameCharacterForBothLeavesNoRunWildcard) {
  Expect({"A%C", "ABC", false, 0, 0, 3}, '%', '%');
  Expect({"A%C", "ABBC", false, 0, -1, 0}, '%', '%');
  Expect({"A*C", "ABBBC", false, 0, 0, 5}, '?', '*');
  Expect({"A%C", "A%C", false, 0, 0, 3}, '?', '*');
}

// A key of 60 characters, every other one a run, against a text of 1,000
// characters that almost matches: a backtracking matcher tries on the order
// of 1000^30 splits; the segments take one pass.
TEST(Wildcards, KeysFullOfRunsTakeLinearTime) {
  std::string key;
  for (int i = 0; i < 30; ++i) key += "%A";
  key.back() = 'B';
  const std::string text(1000, 'A');
  WildcardPattern p;
  CompileWildcard(key.c_str(), static_cast<int>(key.size()), '?', '%', &p);
  int at = 0, length = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(FindWildcard(p, reinterpret_cast<const uint8_t*>(text.data()), 1000, 0, kSameByte, false, &at, &length));
    EXPECT_FALSE(FindWildcard(p, reinterpret_cast<const uint8_t*>(text.data()), 1000, 0, kSameByte, true, &at, &length));
  }
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

}  // namespace
