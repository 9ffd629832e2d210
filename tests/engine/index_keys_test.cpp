// Number and date keys in each format's own encoding, byte for byte from
// the layouts: FoxPro's big-endian double with the sign bit set (every bit
// inverted when negative), the little-endian double of .NDX, the decimal
// key of .MDX (exponent 0x34 + digits before the point, digit count << 2
// | 1 with 0x80 for negative, packed digits), Clipper's STR text with
// leading zeros and a negative number's digits d as 0x2C - d; dates as
// Julian days (DTOS text in .NTX). And the order of decimal keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/index_keys.h"

namespace {

IndexTag TagOf(uint8_t type, uint16_t length, uint8_t decimals = 0) {
  IndexTag tag{};
  tag.keyType = type;
  tag.keyLength = length;
  tag.decimals = decimals;
  return tag;
}

std::vector<uint8_t> Key(uint8_t format, const IndexTag& tag, const ExprValue& v) {
  IndexFile ix;
  ix.format = format;
  std::vector<uint8_t> key(tag.keyLength);
  EXPECT_TRUE(EncodeIndexKey(ix, tag, v, key.data()));
  return key;
}

ExprValue Number(double x) {
  ExprValue v;
  v.type = kExprNumber;
  v.number = x;
  return v;
}

TEST(IndexKeysTest, NumbersAndDatesInEachFormatsEncoding) {
  struct Case {
    const char* what;
    uint8_t format;
    IndexTag tag;
    ExprValue value;
    std::vector<uint8_t> bytes;
  };
  ExprValue day;
  day.type = kExprDate;
  day.number = 2451545;  // 2000-01-01
  const Case cases[] = {
      {"fox 1", kIndexCdx, TagOf('N', 8), Number(1), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"fox 0", kIndexCdx, TagOf('N', 8), Number(0), {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"fox -0", kIndexIdxCompact, TagOf('N', 8), Number(-0.0), {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"fox -2", kIndexIdxStandard, TagOf('N', 8), Number(-2), {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"fox date", kIndexCdx, TagOf('D', 8), day, {0xC1, 0x42, 0xB4, 0x2C, 0x80, 0, 0, 0}},
      {"ndx 1", kIndexNdx, TagOf('N', 8), Number(1), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"ndx date", kIndexNdx, TagOf('D', 8), day, {0, 0, 0, 0x80, 0x2C, 0xB4, 0x42, 0x41}},
      {"mdx 123.45", kIndexMdx, TagOf('N', 12), Number(123.45), {0x37, 0x15, 0x12, 0x34, 0x50, 0, 0, 0, 0, 0, 0, 0}},
      {"mdx -0.05", kIndexMdx, TagOf('N', 12), Number(-0.05), {0x33, 0x85, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"mdx 0", kIndexMdx, TagOf('N', 12), Number(0), {0x34, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"mdx date", kIndexMdx, TagOf('D', 8), day, {0, 0, 0, 0x80, 0x2C, 0xB4, 0x42, 0x41}},
      {"ntx 12.5", kIndexNtx, TagOf('N', 6, 1), Number(12.5), {'0', '0', '1', '2', '.', '5'}},
      {"ntx -3", kIndexNtx, TagOf('N', 4), Number(-3), {',', ',', ',', ')'}},
      {"ntx date", kIndexNtx, TagOf('D', 8), day, {'2', '0', '0', '0', '0', '1', '0', '1'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Key(c.format, c.tag, c.value), c.bytes) << c.what;
  }
}

TEST(IndexKeysTest, DecimalKeysOrderAsTheirNumbers) {
  const double values[] = {-1e6, -123.45, -0.05, 0, 0.05, 0.5, 1, 9.99, 10, 123.45, 123.46, 1e6};
  IndexFile ix;
  ix.format = kIndexMdx;
  const IndexTag tag = TagOf('N', 12);
  std::vector<std::vector<uint8_t>> keys;
  for (double x : values) keys.push_back(Key(kIndexMdx, tag, Number(x)));
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = 0; j < keys.size(); ++j) {
      const int want = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(CompareBcd(keys[i].data(), keys[j].data()), want) << values[i] << " " << values[j];
    }
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(BcdToDouble(keys[i].data()), values[i]);
  // Clipper's number texts sort as their numbers, byte by byte.
  const IndexTag ntx = TagOf('N', 8, 2);
  for (size_t i = 0; i + 1 < std::size(values); ++i) {
    if (values[i + 1] >= 1e5 || values[i] <= -1e5) continue;  // wider than the key
    EXPECT_LT(Key(kIndexNtx, ntx, Number(values[i])), Key(kIndexNtx, ntx, Number(values[i + 1]))) << values[i];
  }
}

}  // namespace
