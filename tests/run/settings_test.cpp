// The settings store over a private registry file: first use, repair of
// missing values, and the values whose reading has rules of its own.
#include <cstring>
#include <string>

#include "browse_unit.h"
#include "run/settings.h"
#include "screen/screen_buffer.h"

namespace {

using SettingsTest = BrowseUnit;

const std::string kNul(1, '\0');

TEST_F(SettingsTest, FirstUseWritesDefaultsAndTheNextLoadAddsTheSeparator) {
  b->flags = ShowRecNum;  // as /N leaves it
  b->search.maskChars[0] = '?';
  b->search.maskChars[1] = '%';
  LoadSettings(*b, 0);

  uint32_t value = 99;
  ASSERT_TRUE(GetDword("CodeDefault", &value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(GetDword("ShowRecNum", &value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(GetDword("ShowMemoFull", &value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(GetDword("AutoSave", &value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(GetDword("CodeTable", &value));
  EXPECT_EQ(value, 0u);
  std::string text;
  ASSERT_TRUE(GetText("MaskChar", &text));
  EXPECT_EQ(text, "?%" + kNul);
  ASSERT_TRUE(GetText("Colors", &text));
  EXPECT_EQ(text, kNul);
  ASSERT_TRUE(GetText("MemExt", &text));
  EXPECT_EQ(text, "D:E" + kNul);
  ASSERT_TRUE(GetText("D_fmt_V", &text));
  EXPECT_EQ(text, "dd/mm/yyyy" + kNul);
  ASSERT_TRUE(GetText("T_fmt_E", &text));
  EXPECT_EQ(text, "dd/mm/yyyy-hh:mi:se" + kNul);
  EXPECT_FALSE(GetText("ExpSep", &text));
  EXPECT_EQ(0, std::memcmp(b->colours, kDefaultColours, sizeof kDefaultColours));
  EXPECT_EQ(b->table.dateMask, compiledMasks[kMaskDateView]);
  EXPECT_STREQ(dateEditTemplate, "99/99/9999");
  EXPECT_STREQ(dateTimeEditTemplate, "99/99/9999-99:99:99");

  LoadSettings(*b, 0);
  ASSERT_TRUE(GetText("ExpSep", &text));
  EXPECT_EQ(text, "\xB3" + kNul);
  EXPECT_EQ(static_cast<uint8_t>(b->exportSeparator[0]), 0xB3);
}

// One stored value, what the Browser takes from it.
struct StoredCase {
  const char* name;
  std::string bytes;  // as stored (REG_SZ, terminator included where wanted)
  char first, second;
};

class StoredTextTest : public BrowseUnit, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTextTest, SeparatorAndWildcardsTakeTheirCharacters) {
  const StoredCase& c = GetParam();
  PutBytes(c.name, c.bytes);
  LoadSettings(*b, 0);
  const char* got = std::strcmp(c.name, "ExpSep") == 0 ? b->exportSeparator : b->search.maskChars;
  EXPECT_EQ(got[0], c.first);
  EXPECT_EQ(got[1], c.second);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredTextTest, ::testing::Values(
    StoredCase{"ExpSep", "," + kNul, ',', 0},
    StoredCase{"ExpSep", "abc" + kNul, 'a', 'b'},
    StoredCase{"ExpSep", kNul, '\xB3', 0},
    StoredCase{"MaskChar", "x" + kNul, 'x', 0},
    StoredCase{"MaskChar", "*", '?', '%'},
    StoredCase{"MaskChar", "#@!" + kNul, '#', '@'}));

TEST_F(SettingsTest, OverlongOrEmptyMaskIsReplacedByTheDefault) {
  PutText("D_fmt", std::string(40, 'd'));
  PutText("T_fmt", "");
  PutText("D_fmt_V", std::string(30, 'y'));
  LoadSettings(*b, 0);
  std::string text;
  ASSERT_TRUE(GetText("D_fmt", &text));
  EXPECT_EQ(text, "dd/mm/yyyy" + kNul);
  ASSERT_TRUE(GetText("T_fmt", &text));
  EXPECT_EQ(text, "dd/mm/yyyy-hh:mi:se" + kNul);
  ASSERT_TRUE(GetText("D_fmt_V", &text));
  EXPECT_EQ(text, std::string(30, 'y') + kNul);  // 30 characters are accepted
}

TEST_F(SettingsTest, CommandLineSwitchesKeepTheirBitsAgainstStoredValues) {
  PutDword("CodeDefault", 2);
  PutDword("ShowRecNum", 0);
  PutDword("ShowMemoFull", 1);
  PutDword("AutoSave", 7);
  // Started from the command line with /N: code page bit set, record numbers on.
  b->flags = TableCodePage | ShowRecNum;
  LoadSettings(*b, 0);
  EXPECT_EQ(b->flags & TableCodePage, 0u) << "CodeDefault 2 is not 1";
  EXPECT_NE(b->flags & ShowRecNum, 0u) << "/N wins over the stored 0";
  EXPECT_NE(b->flags & ShowMemoFull, 0u);
  EXPECT_NE(b->flags & AutoSave, 0u);

  // Re-reading everything (after the configuration dialog) takes the stored 0.
  LoadSettings(*b, 1);
  EXPECT_EQ(b->flags & ShowRecNum, 0u);
}

TEST_F(SettingsTest, ColourTextTakesLettersAnywhere) {
  PutText("Colors", "c1Fd1b");
  LoadSettings(*b, 0);
  EXPECT_EQ(b->colours[kColHeader], 0x1F);
  EXPECT_EQ(b->colours[kColGrid], 0x1B);
  EXPECT_EQ(b->colours[kColKeyBar], 0x00) << "b is the last character, nothing follows";
  EXPECT_EQ(b->colours[kColKeyNumber], kDefaultColours[kColKeyNumber]);
  EXPECT_EQ(b->colours[kColTitle], kDefaultColours[kColTitle]);
}

TEST_F(SettingsTest, ColourTextCases) {
  const struct {
    const char* text;
    int colour;
    uint8_t expected;
  } cases[] = {
      {"e4", kColCursorRow, 0x04},          // one digit at the end
      {"eZZ", kColCursorRow, 0x30},         // not hexadecimal: default
      {"e4Z", kColCursorRow, 0x30},         // the second taken character decides too
      {"j1fj22", kColTitle, 0x1F},          // the first occurrence counts
      {"gAbf", kColMarkedRow, 0xAB},
  };
  for (const auto& c : cases) {
    ParseColours(*b, c.text);
    EXPECT_EQ(b->colours[c.colour], c.expected) << c.text;
  }
}

TEST_F(SettingsTest, LongColourTextIsCutTo255Characters) {
  // 'a' is the 255th character: after the cut nothing follows it.
  PutText("Colors", std::string(254, '0') + "a12" + std::string(100, '0'));
  LoadSettings(*b, 0);
  EXPECT_EQ(b->colours[kColKeyNumber], 0x00);
  // Within the first 255 characters the letter keeps its digits.
  PutText("Colors", std::string(250, '0') + "a12" + std::string(100, '0'));
  LoadSettings(*b, 0);
  EXPECT_EQ(b->colours[kColKeyNumber], 0x12);
}

}  // namespace
