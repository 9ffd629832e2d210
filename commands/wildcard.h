// Wildcard patterns: the text search, the replace run and the condition's
// "=" match text against a key in which one character stands for any one
// byte and another for any run of bytes (also an empty one). A key is
// compiled once into its literal segments (the text between runs, where the
// one-byte wildcard still matches anything); matching takes each segment at
// its leftmost place after the previous one, so every run takes as few
// characters as the rest of the key allows. Nothing backtracks: a match costs
// at most text length × key length steps whatever the key holds.
#pragma once

#include <cstdint>

// Keys are at most 255 characters.
inline constexpr int kWildcardKeyMax = 256;

struct WildcardPattern {
  const uint8_t* key = nullptr;  // the key's bytes, not owned; must outlive the pattern
  uint8_t anyChar = 0;           // matches any one byte
  int16_t segmentCount = 0;
  int16_t minLength = 0;         // characters a text needs: the key without its runs
  bool hasRun = false;           // the key holds at least one run wildcard
  bool leadingRun = false;       // the key starts with a run
  bool trailingRun = false;      // the key ends with a run
  int16_t segmentStart[kWildcardKeyMax / 2 + 1] = {};
  int16_t segmentLength[kWildcardKeyMax / 2 + 1] = {};
};

// Compiles length bytes of key (at most 255 are used). anyRun equal to
// anyChar, or 0, means the key has no run wildcard.
void CompileWildcard(const char* key, int length, char anyChar, char anyRun, WildcardPattern* out);

// Looks for the pattern in text[0 … n) from position start on, every text
// byte read through fold (a 256-byte table: upper-casing, or the identity).
// Anywhere: the leftmost match at or after start; a leading run makes it
// start at start, a trailing run takes nothing, a key of runs only matches
// at start with length 0. Whole: the match must run from start to n (an
// empty key matches only when nothing is left). False when there is none.
bool FindWildcard(const WildcardPattern& p, const uint8_t* text, int n, int start, const uint8_t* fold,
                  bool whole, int* matchStart, int* matchLength);

// The run wildcards in a text: 0 when anyRun is 0 or equal to anyChar (the
// key then has none).
int CountRunWildcards(const char* text, char anyChar, char anyRun);

// The identity table for case-sensitive matching.
extern const uint8_t kSameByte[256];
