// Date masks: compiling, canonical text and edit templates, rendering and
// reading through a mask, validity and day numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/date_text.h"

namespace {

using Mask = std::vector<uint8_t>;

// The buffer is filled with 0xEE first, so a mask compiled without its closing zero shows up as
// extra bytes in the result. The loop stops at the buffer's end in that case.
Mask Compiled(const char* text) {
  uint8_t out[kCompiledMaskSize];
  std::memset(out, 0xEE, sizeof out);
  CompileMask(text, out);
  Mask m;
  for (uint32_t i = 0; i < kCompiledMaskSize && out[i] != 0; ++i) m.push_back(out[i]);
  return m;
}

// A keyword compiles to two bytes: the mark 1, then a byte with the part in its high half and the
// number of digits in its low half. The parts run from 0 for the day through month, year, hour,
// minute and second to 6 for the milliseconds, so yyyy gives 0x24 and iii gives 0x63. Any other
// character stands for itself.
TEST(CompileMask, KeywordsAndLiterals) {
  struct Case { const char* text; Mask compiled; } cases[] = {
      {"dd/mm/yyyy", {1, 0x02, '/', 1, 0x12, '/', 1, 0x24}},
      {"DD.MM.YYYY", {1, 0x02, '.', 1, 0x12, '.', 1, 0x24}},
      {"Dd.mM.yYyY", {1, 0x02, '.', 1, 0x12, '.', 1, 0x24}},
      {"yyy", {1, 0x22, 'y'}},               // two-digit year, then a literal y
      {"yy", {1, 0x22}},
      {"y-d-m-h-s", {'y', '-', 'd', '-', 'm', '-', 'h', '-', 's'}},  // single letters are literals
      {"hh:mi:se", {1, 0x32, ':', 1, 0x42, ':', 1, 0x52}},
      {"se.iii ii i", {1, 0x52, '.', 1, 0x63, ' ', 1, 0x62, ' ', 1, 0x61}},
      {"Dd", {1, 0x02}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Compiled(c.text), c.compiled) << c.text;
}

TEST(CompileMask, StopsBeforeOverflowingThirtyOneBytes) {
  // 15 tokens take 30 bytes; the 16th does not fit, a literal does.
  Mask m = Compiled("ddddddddddddddddddddddddddddddddx");
  // The sixteenth token would fill bytes 31 and 32 and leave no room for the closing zero.
  // Compiling ends there: the x behind it is not taken, or the size would be 31.
  EXPECT_EQ(m.size(), 30u);
  m = Compiled("dddddddddddddddddddddddddddddd/dd");
  // Fifteen tokens and one literal fill the 31 bytes exactly, and the dd after them is dropped.
  EXPECT_EQ(m.size(), 31u);
  EXPECT_EQ(m.back(), '/');
  m = Compiled(std::string(40, '-').c_str());
  EXPECT_EQ(m.size(), 31u);
}

// In the edit template each digit position becomes a 9 and literals stay. Both functions fill the
// same buffer, so each result is compared before the next call overwrites it.
TEST(MaskText, CanonicalTextAndEditTemplate) {
  struct Case { const char* mask; const char* text; const char* edit; } cases[] = {
      {"DD/MM/YY", "dd/mm/yy", "99/99/99"},
      {"dd/mm/yyyy", "dd/mm/yyyy", "99/99/9999"},
      {"dd/mm/yyyy-hh:mi:se", "dd/mm/yyyy-hh:mi:se", "99/99/9999-99:99:99"},
      {"HH:MI:SE.II", "hh:mi:se.ii", "99:99:99.99"},
  };
  for (const auto& c : cases) {
    uint8_t compiled[kCompiledMaskSize];
    char out[kMaskTextSize];
    CompileMask(c.mask, compiled);
    EXPECT_STREQ(MaskText(compiled, out), c.text);
    EXPECT_STREQ(MaskEditTemplate(compiled, out), c.edit);
  }
}

TEST(MaskText, UnterminatedImageIsReadToItsThirtySecondByte) {
  // The eight bytes past the image hold x as well, so reading too far would give a longer text.
  uint8_t image[kCompiledMaskSize + 8];
  std::memset(image, 'x', sizeof image);
  char out[kMaskTextSize];
  EXPECT_EQ(std::string(MaskText(image, out)), std::string(kCompiledMaskSize, 'x'));
  // A token needs a second byte, which here would lie outside the image.
  image[31] = kMaskToken;  // a token cut by the end is dropped
  EXPECT_EQ(std::string(MaskEditTemplate(image, out)), std::string(31, 'x'));
}

DateTimeParts Parts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  DateTimeParts st;
  st.year = static_cast<uint16_t>(y);
  st.month = static_cast<uint16_t>(mo);
  st.day = static_cast<uint16_t>(d);
  st.hour = static_cast<uint16_t>(h);
  st.minute = static_cast<uint16_t>(mi);
  st.second = static_cast<uint16_t>(s);
  st.milliseconds = static_cast<uint16_t>(ms);
  return st;
}

// The result is copied into the string before the local buffer goes out of scope.
std::string Format(const DateTimeParts& st, const char* mask) {
  uint8_t compiled[kCompiledMaskSize];
  char out[kMaskTextSize];
  return FormatDateTime(out, st, CompileMask(mask, compiled));
}

TEST(FormatDateTime, DigitsBlanksAndRounding) {
  // Milliseconds are rounded to the digits the mask asks for, without a carry into the seconds:
  // 949 with one digit is 9.49 and gives 9, 44 with two is 4.4 and gives 04, and 999 with two
  // gives 00 while the seconds stay 09. Parts that are all zero show as blanks.
  struct Case { DateTimeParts st; const char* mask; const char* text; } cases[] = {
      {Parts(2024, 1, 31), "dd/mm/yyyy", "31/01/2024"},
      {Parts(2024, 1, 31), "dd.mm.yy", "31.01.24"},
      {Parts(987, 3, 4), "yyyymmdd", "09870304"},
      {DateTimeParts{}, "dd/mm/yyyy", "  /  /    "},
      {Parts(2024, 5, 6, 7, 8, 9, 999), "hh:mi:se.iii", "07:08:09.999"},
      {Parts(2024, 5, 6, 7, 8, 9, 999), "se.ii", "09.00"},   // 999 ms rounds to 100: last two digits
      {Parts(2024, 5, 6, 7, 8, 9, 949), "se.i", "09.9"},
      {Parts(2024, 5, 6, 7, 8, 9, 44), "se.ii", "09.04"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.st, c.mask), c.text) << c.mask;
}

// Only zero or nonzero counts for the invalid code. For an invalid text the expected parts are all
// zero.
struct ParseCase {
  const char* text;
  const char* mask;
  int invalid;
  DateTimeParts st;
};

TEST(ParseDateTime, ReadsThroughTheMask) {
  // Two-digit years up to 50 fall in 2000 to 2050, and 51 becomes 1951. Fewer than three digits of
  // milliseconds count from the left, so .7 is 700 and .78 is 780. Hour 24 is accepted and kept as
  // 24.
  const ParseCase cases[] = {
      {"29/02/2100", "dd/mm/yyyy", 0, Parts(2100, 2, 29)},   // every fourth year is a leap year
      {"31/04/2024", "dd/mm/yyyy", 1, DateTimeParts{}},
      {"29/02/2023", "dd/mm/yyyy", 1, DateTimeParts{}},
      {"05/06/07", "dd/mm/yy", 0, Parts(2007, 6, 5)},
      {"05/06/07", "yy/mm/dd", 0, Parts(2005, 6, 7)},
      {"01/01/00", "dd/mm/yy", 0, Parts(2000, 1, 1)},
      {"01/01/50", "dd/mm/yy", 0, Parts(2050, 1, 1)},
      {"01/01/51", "dd/mm/yy", 0, Parts(1951, 1, 1)},
      {"24:00:00", "hh:mi:se", 0, Parts(2000, 1, 1, 24)},    // no date parts: 2000-01-01
      {"24:60:00", "hh:mi:se", 1, DateTimeParts{}},
      {"25:00:00", "hh:mi:se", 1, DateTimeParts{}},
      {"00:00:60", "hh:mi:se", 1, DateTimeParts{}},
      {"12:34:56.7", "hh:mi:se.i", 0, Parts(2000, 1, 1, 12, 34, 56, 700)},
      {"12:34:56.78", "hh:mi:se.ii", 0, Parts(2000, 1, 1, 12, 34, 56, 780)},
      {"  /  /    ", "dd/mm/yyyy", 1, DateTimeParts{}},      // blanks are not digits
      {"31x12x1999", "dd/mm/yyyy", 0, Parts(1999, 12, 31)},  // literals skip any character
      {"31/12", "dd/mm/yyyy", 0, Parts(2000, 12, 31)},       // a short text reads zeros past its end
      {"", "dd/mm/yyyy", 0, Parts(2000, 1, 1)},
  };
  for (const auto& c : cases) {
    uint8_t compiled[kCompiledMaskSize];
    // Every part starts as 1, so one that the parser leaves unset, also when it refuses the text,
    // differs from the expected values.
    DateTimeParts st = Parts(1, 1, 1, 1, 1, 1, 1);
    int invalid = ParseDateTime(c.text, CompileMask(c.mask, compiled), &st);
    EXPECT_EQ(invalid != 0, c.invalid != 0) << c.text << " " << c.mask;
    EXPECT_EQ(std::tie(st.year, st.month, st.day, st.hour, st.minute, st.second, st.milliseconds),
              std::tie(c.st.year, c.st.month, c.st.day, c.st.hour, c.st.minute, c.st.second,
                       c.st.milliseconds))
        << c.text << " " << c.mask;
  }
}

TEST(ParseDateTime, RoundTripsFormattedText) {
  // 120 ms needs all three digits of iii to come back unchanged.
  const DateTimeParts st = Parts(1999, 12, 31, 23, 59, 58, 120);
  const char* mask = "dd/mm/yyyy-hh:mi:se.iii";
  uint8_t compiled[kCompiledMaskSize];
  DateTimeParts back;
  ASSERT_EQ(ParseDateTime(Format(st, mask).c_str(), CompileMask(mask, compiled), &back), 0);
  EXPECT_EQ(Format(back, mask), Format(st, mask));
}

TEST(DayNumber, DaysAndMilliseconds) {
  EXPECT_EQ(DayNumber(Parts(1, 1, 1)), 1u);
  // With a leap day every fourth year, 1999 full years make 1999 * 365 + 499 = 730134 days, and 1
  // January 2000 is the next one.
  EXPECT_EQ(DayNumber(Parts(2000, 1, 1)), 730135u);
  EXPECT_EQ(DayNumber(Parts(2000, 1, 1)) + kJulianDayOffset, 2451545u);
  EXPECT_EQ(DayNumber(Parts(2000, 3, 1)) - DayNumber(Parts(2000, 2, 28)), 2u);
  EXPECT_EQ(DayNumber(Parts(2100, 3, 1)) - DayNumber(Parts(2100, 2, 28)), 2u);  // no century rule
  // A date that does not exist gives 0, a number no valid date has because counting starts at 1.
  EXPECT_EQ(DayNumber(Parts(2024, 2, 30)), 0u);
  // 3600000 + 120000 + 3000 + 4 = 3723004. An invalid date, such as one in month 13, gives 0
  // whatever its time.
  EXPECT_EQ(DayMilliseconds(Parts(2024, 1, 1, 1, 2, 3, 4)), 3723004u);
  EXPECT_EQ(DayMilliseconds(Parts(2024, 13, 1, 1)), 0u);
}

}  // namespace

namespace {

// Fuzz finding (text_parse_fuzz): a compiled image from a file may hold a
// token of 15 digits; reading 15 digits overflowed a signed int.
TEST(ParseDateTime, FuzzFindingFifteenDigitToken) {
  const uint8_t image[kCompiledMaskSize] = {kMaskToken, 0x0F};  // day, 15 digits
  DateTimeParts st;
  EXPECT_NE(ParseDateTime("999999999999999", image, &st), 0);  // day 32767: invalid
  EXPECT_EQ(st.day, 0);
  // Fifteen digits of year, a slash and two digits of month. Leading zeros must not spoil the
  // value, and the day, which the mask lacks, does not make the date invalid.
  const uint8_t year[kCompiledMaskSize] = {kMaskToken, 0x2F, '/', kMaskToken, 0x12};
  EXPECT_EQ(ParseDateTime("000000000002024/07", year, &st), 0);
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 7);
}

}  // namespace
