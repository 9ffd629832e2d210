// The host's readers of a plug-in's help and language files on damaged
// input, one row per file: the tab size a help file may set, and the
// messages a language file with broken quoting gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/core/help.h"
#include "hosts/core/language.h"

namespace {

// The column of 'x' after a tab under the file's .Options line.
TEST(HelpFile, TabSizeOutsideItsRangeKeepsTheDefault) {
  const struct {
    const char* option;
    size_t column;
  } cases[] = {
      {"", 8},
      {".Options TabSize=4\n", 4},
      {".Options TabSize=16\n", 16},
      {".Options TabSize=0\n", 1},  // no stops: a tab is one blank
      {".Options TabSize=17\n", 8},
      {".Options TabSize=-3\n", 8},
      {".Options TabSize=\n", 8},
      {".Options TabSize=2147483647\n", 8},  // would expand one tab into 2^31 cells
      {".Options TabSize=99999999999\n", 8},
  };
  for (const auto& c : cases) {
    const std::string hlf = std::string(".Language=English,English\n") + c.option + "@T\n\tx\n";
    HelpPage page;
    ASSERT_TRUE(HelpRender(hlf, "T", 76, &page)) << c.option;
    ASSERT_EQ(page.body.size(), 1u) << c.option;
    const std::vector<HelpCell>& line = page.body[0];
    ASSERT_EQ(line.size(), c.column + 1) << c.option;
    EXPECT_EQ(line.back().ch, 'x') << c.option;
  }
}

TEST(LanguageFile, BrokenQuotingGivesOneMessageALine) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> messages;
  } cases[] = {
      {"no closing quote", "\"open\n", {"open"}},
      {"a quote alone", "\"\n", {""}},
      {"an escaped closing quote", "\"a\\\"\n", {"a\""}},
      {"a backslash at the end", "\"a\\\n", {"a\\"}},
      {"no newline at the end", "\"a\"", {"a"}},
      {"CR line ends and blanks", "  \"a\"  \r\n\t\"b\"\r\n", {"a", "b"}},
      {"a NUL inside", std::string("\"a\0b\"\n", 6), {std::string("a\0b", 3)}},
      {"lines that are not messages", ".Language=X,X\n\nx\"y\"\n\"m\"\n", {"m"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageParse(c.bytes), c.messages) << c.what;
}

}  // namespace
