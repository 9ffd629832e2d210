// The search and condition areas of a browse run: the state of the last
// search, replace and condition search, kept as byte images that view
// templates store (their layout is fixed), and the meaning of the condition
// codes with the texts the dialog, the title and the reports show for them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the stored areas are little-endian byte images");

inline constexpr int kTextMax = 256;   // search, replace and condition texts

// matchStart … replaceText: 782 bytes without gaps.
struct SearchArea {
  int16_t matchStart;       // where the last match began in the field text
  int16_t continueOffset;   // characters after matchStart where a continued search resumes
  int16_t searchLength;     // length of searchText; 0 = no search yet
  int16_t matchLength;      // length of the last match
  // Kept for the stored layout: the dialogs count the anyRunMask characters
  // of the two texts and templates store the counts; nothing reads them.
  int16_t searchRunCount;   // anyRunMask characters in searchText
  int16_t replaceRunCount;  // anyRunMask characters in replaceText
  char maskChars[2];        // anyCharMask ('?'), anyRunMask ('%')
  char searchText[kTextMax];
  char searchKey[kTextMax];    // searchText prepared for matching
  char replaceText[kTextMax];  // in the table's code page
};

// combinator … conditionValue: 1034 bytes without gaps.
struct ConditionArea {
  uint16_t combinator;  // Combinator
  uint16_t conditionField[2];
  uint16_t conditionOperator[2];  // ConditionOperator
  char conditionText[2][kTextMax];
  uint8_t conditionValue[2][kTextMax];
};

static_assert(sizeof(SearchArea) == 782 && offsetof(SearchArea, maskChars) == 12 &&
              offsetof(SearchArea, searchText) == 14 && offsetof(SearchArea, replaceText) == 526);
static_assert(sizeof(ConditionArea) == 1034 && offsetof(ConditionArea, conditionText) == 10 &&
              offsetof(ConditionArea, conditionValue) == 522);

// Which records a search or replace visits.
enum SearchMode : uint16_t { kSearchUnmarked = 1, kSearchMarked = 2, kSearchAll = 3 };

// The last two ask whether a field is null and take no value; every other
// operator fails on a null field.
enum ConditionOperator : uint16_t {
  kOpEqual, kOpNotEqual, kOpGreater, kOpGreaterEqual, kOpLess, kOpLessEqual, kOpIsNull, kOpIsNotNull,
};
inline constexpr int kOperatorCount = 8;
enum Combinator : uint16_t { kCombineNone, kCombineAnd, kCombineOr, kCombineXor, kCombineNxo };

inline bool IsNullOperator(unsigned op) { return op == kOpIsNull || op == kOpIsNotNull; }
// The list and title texts ("  =" … " <=", the null operators' from the
// language file, " N/A" … " NXO"); "" out of range.
const char* OperatorText(unsigned op);
inline const char* CombinatorText(unsigned combinator) {
  constexpr const char* kTexts[] = {" N/A", " AND", " OR", " XOR", " NXO"};
  return combinator < 5 ? kTexts[combinator] : "";
}
