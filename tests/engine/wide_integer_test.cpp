// The 128-bit integers of the column totals: sums past 64 bits, the edges
// of the range, division with rounding and the decimal text, checked
// against values written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "engine/wide_integer.h"

namespace {

std::string Text(const WideInt& v, uint8_t decimals = 0) {
  char out[kWideTextSize];
  return std::string(out, WideText(v, decimals, out));
}

// The decimal digits as a WideInt, through the same step the totals use.
WideInt FromDigits(const std::string& digits) {
  WideInt v;
  for (char c : digits) EXPECT_TRUE(WideTimesTenPlus(&v, static_cast<uint32_t>(c - '0'))) << digits;
  return v;
}

TEST(WideInteger, SumsPastSixtyFourBitsAndTheirText) {
  WideInt sum;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WideAdd(sum, WideFromInt64(INT64_MAX), &sum));
  EXPECT_EQ(Text(sum), "36893488147419103228");
  ASSERT_TRUE(WideAdd(sum, WideFromInt64(INT64_MIN), &sum));
  EXPECT_EQ(Text(sum), "27670116110564327420");
  EXPECT_EQ(Text(WideFromInt64(-1250), 2), "-12.50");
  EXPECT_EQ(Text(WideFromInt64(-5), 3), "-0.005");
  EXPECT_EQ(Text(WideFromInt64(0), 4), "0.0000");
  EXPECT_EQ(Text(FromDigits("170141183460469231731687303715884105727")), "170141183460469231731687303715884105727");
}

TEST(WideInteger, TheEdgesOfTheRangeAreRefusedNotWrapped) {
  const WideInt top = FromDigits("170141183460469231731687303715884105727");  // 2^127 - 1
  WideInt sum = top;
  EXPECT_FALSE(WideAdd(sum, WideFromInt64(1), &sum));
  EXPECT_EQ(WideCompare(sum, top), 0) << "nothing written";
  WideInt bottom = WideNegate(top);
  EXPECT_TRUE(WideAdd(bottom, WideFromInt64(-1), &bottom));   // -2^127
  EXPECT_FALSE(WideAdd(bottom, WideFromInt64(-1), &bottom));
  WideInt ten = FromDigits("17014118346046923173168730371588410572");
  EXPECT_FALSE(WideTimesTenPlus(&ten, 8)) << "one past 2^127 - 1";
}

TEST(WideInteger, OrderAndRoundedDivision) {
  const struct { int64_t a, b; int order; } orders[] = {{-1, 0, -1}, {5, 5, 0}, {INT64_MIN, INT64_MAX, -1}, {3, -3, 1}};
  for (const auto& o : orders) EXPECT_EQ(WideCompare(WideFromInt64(o.a), WideFromInt64(o.b)), o.order) << o.a;
  const struct { const char* value; bool negative; uint32_t divisor; const char* quotient; } divisions[] = {
      {"7", false, 2, "4"}, {"7", true, 2, "-4"}, {"5", false, 3, "2"}, {"100000000000000000002", false, 3,
                                                                             "33333333333333333334"},
      {"36893488147419103228", false, 4294967295u, "8589934594"},
  };
  for (const auto& d : divisions) {
    WideInt v = FromDigits(d.value);
    if (d.negative) v = WideNegate(v);
    EXPECT_EQ(Text(WideDivideRounded(v, d.divisor)), d.quotient) << d.value << " / " << d.divisor;
  }
}

}  // namespace
