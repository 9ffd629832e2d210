// Scaled decimal numbers, hexadecimal text and the integer scanner/printer
// that stand in for scanf and printf.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace {

TEST(ParseScaledNumber, Cases) {
  struct Case { const char* text; uint8_t decimals; int64_t expected; } cases[] = {
      {"12", 2, 1200},
      {"-3.5", 2, -350},
      {"1.239", 2, 123},       // truncated at the decimals
      {"  7", 2, 700},
      {"-", 2, 0},
      {"3.7", 0, 3},
      {"+4", 0, 4},
      {".5", 1, 5},
      {"1.2.3", 2, 120},       // a second point ends the number
      {"12 34", 0, 12},        // a blank after the first significant character ends it
      {"- 5", 0, 0},
      {"5-", 0, 5},
      {"12x", 0, 12},
      {"-9223372036854775808", 0, INT64_MIN},
      // Values beyond 64 bits saturate, also when only the scaling overflows.
      {"99999999999999999999", 0, INT64_MAX},
      {"-99999999999999999999", 0, INT64_MIN},
      {"9223372036854775807", 0, INT64_MAX},
      {"9223372036854775808", 0, INT64_MAX},
      {"-9223372036854775809", 0, INT64_MIN},
      {"92233720368547758", 2, 9223372036854775800},
      {"92233720368547759", 2, INT64_MAX},
      {"-1", 19, INT64_MIN},
      {"1", 255, INT64_MAX},
      {"0", 255, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseScaledNumber(c.text, c.decimals, -77), c.expected) << c.text;
  EXPECT_EQ(ParseScaledNumber("", 2, -77), -77);
  EXPECT_EQ(ParseScaledNumber("   ", 2, -77), -77);
}

TEST(FormatScaledNumber, Cases) {
  struct Case { int64_t value; uint32_t width; uint8_t decimals; const char* text; } cases[] = {
      {1250, 8, 2, "   12.50"},
      {-5, 6, 2, " -0.05"},
      {0, 3, 0, "  0"},
      {123, 2, 0, "123"},      // wider than the width: written in full
      {5, 1, 2, "5"},          // a width below the fraction cuts the loop
      {-1234, 8, 0, "   -1234"},
      {250, 21, 2, "                 2.50"},
      {INT64_MIN, 0, 0, "-9223372036854775808"},
      {7, 100, 0, nullptr},    // width capped at 62
  };
  for (const auto& c : cases) {
    char out[kScaledTextSize];
    FormatScaledNumber(out, c.width, c.value, c.decimals);
    if (c.text != nullptr) EXPECT_STREQ(out, c.text) << c.value;
    else EXPECT_EQ(std::string(out), std::string(61, ' ') + "7");
  }
}

TEST(FormatScaledNumber, RoundTripsThroughParse) {
  for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1999}, int64_t{-123456789}}) {
    char out[kScaledTextSize];
    EXPECT_EQ(ParseScaledNumber(FormatScaledNumber(out, 12, v, 3), 3, 0), v) << out;
  }
}

TEST(ParseHex, Cases) {
  EXPECT_EQ(ParseHex("1f", 300), 31);
  EXPECT_EQ(ParseHex("1F", 300), 31);
  EXPECT_EQ(ParseHex("30", 300), 0x30);
  EXPECT_EQ(ParseHex("1G", 300), 300);
  EXPECT_EQ(ParseHex(" 1", 300), 300);
  EXPECT_EQ(ParseHex("", 300), 0);
  EXPECT_EQ(ParseHex("FFFFFFFFFFFFFFFF", 0), -1);
  EXPECT_EQ(ParseHex("1FFFFFFFFFFFFFFFF", 0), -1);  // shifted out, no UB
}

TEST(ScanInt, BehavesLikeScanfAndSaturates) {
  struct Case { const char* text; bool read; int64_t value; int32_t value32; } cases[] = {
      {"42", true, 42, 42},
      {"  -17xyz", true, -17, -17},
      {"+5", true, 5, 5},
      {"\t9", true, 9, 9},
      {"x1", false, 0, 0},
      {"-", false, 0, 0},
      {"", false, 0, 0},
      {"99999999999", true, 99999999999, INT32_MAX},
      {"-99999999999999999999999", true, INT64_MIN, INT32_MIN},
      {"9223372036854775807", true, INT64_MAX, INT32_MAX},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    int32_t v32 = 0;
    EXPECT_EQ(ScanInt64(c.text, &v) != nullptr, c.read) << c.text;
    EXPECT_EQ(ScanInt32(c.text, &v32) != nullptr, c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(v32, c.value32) << c.text;
    }
  }
}

TEST(FormatInt64, RightAligned) {
  char out[32];
  EXPECT_EQ(FormatInt64(out, -5, 11), 11u);
  EXPECT_STREQ(out, "         -5");
  EXPECT_EQ(FormatInt64(out, INT64_MIN, 19), 20u);
  EXPECT_STREQ(out, "-9223372036854775808");
  EXPECT_EQ(FormatInt64(out, 0, 0), 1u);
  EXPECT_STREQ(out, "0");
}

// The count of digits at every power of ten and either side of it, both
// signs, against the C library's own decimal text.
TEST(FormatInt64, EveryDigitCount) {
  char out[32], expected[32];
  std::vector<int64_t> values = {INT64_MAX, INT64_MIN, 1000000000000000000, -1000000000000000000};
  for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10)
    for (const int64_t v : {power - 1, power, power + 1, power * 10 - 1}) values.insert(values.end(), {v, -v});
  for (const int64_t v : values) {
    std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
    EXPECT_EQ(FormatInt64(out, v, 0), std::strlen(expected)) << expected;
    EXPECT_STREQ(out, expected);
  }
}

}  // namespace
