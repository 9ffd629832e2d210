// The shipped language and help files, read the way the host reads them:
// the Russian files are chosen by their headers and written in code page
// 866; the two language files hold the same message numbers, a Russian text
// wherever the English one has text, the same printf conversions, and
// Russian labels that fit the cells the screens give them; the two help
// files hold the same topics, among them every topic the plug-in names, and
// every link of either file finds its topic.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hosts/core/help.h"
#include "hosts/core/host_files.h"
#include "hosts/core/language.h"
#include "hosts/core/utf8.h"
#include "platform/platform.h"
#include "screen/screen_buffer.h"
#include "shell/messages.h"

using ::testing::EndsWith;

namespace {

const std::string kRes = TABULOR_RES_DIR;

std::string Bytes(const char* name) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(JoinPath(kRes, name), &bytes)) << name;
  return bytes;
}

// Code page 866 bytes as UTF-8.
std::string FromCp866(const std::string& bytes) {
  uint32_t table[256];
  if (!PlatCharsetToUnicode("CP866", table)) return "";
  std::string out;
  for (unsigned char c : bytes) {
    char utf8[4];
    out.append(utf8, WriteUtf8(table[c], utf8));
  }
  return out;
}

std::string FirstLine(const std::string& bytes) { return bytes.substr(0, bytes.find_first_of("\r\n")); }

// The printf conversions of a message, in order ("%u%u" for "%u of %u").
std::string Conversions(const std::string& text) {
  std::string found;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%') {
      size_t end = text.find_first_not_of("0123456789.-+ #l", i + 1);
      if (end == std::string::npos) break;
      found += text.substr(i, end - i + 1);
      i = end;
    }
  return found;
}

TEST(LanguageFiles, TheHostChoosesEachFileByItsHeader) {
  for (const char* extension : {".lng", ".hlf"}) {
    EXPECT_THAT(ChooseLanguageFile(kRes, extension, "Russian"), EndsWith(std::string("TabulorRus") + extension));
    EXPECT_THAT(ChooseLanguageFile(kRes, extension, "English"), EndsWith(std::string("TabulorEng") + extension));
  }
  for (const char* file : {"TabulorRus.lng", "TabulorRus.hlf"})
    EXPECT_EQ(FromCp866(FirstLine(Bytes(file))), ".Language=Russian,Russian (Русский)") << file;
}

TEST(LanguageFiles, RussianHasEveryMessageNumberAndATextWhereEnglishHasOne) {
  const std::vector<std::string> english = LanguageParse(Bytes("TabulorEng.lng"));
  const std::vector<std::string> russian = LanguageParse(Bytes("TabulorRus.lng"));
  ASSERT_GT(english.size(), static_cast<size_t>(MTableMissing));
  ASSERT_EQ(russian.size(), english.size());
  for (size_t n = 0; n < english.size(); ++n) {
    if (english[n].empty()) continue;  // a reserved number, or one another change fills
    EXPECT_NE(russian[n], "") << "message " << n << " \"" << english[n] << "\"";
    EXPECT_EQ(Conversions(russian[n]), Conversions(english[n])) << "message " << n;
  }
}

// Each Russian label against the cells its screen gives it (OEM: one byte a
// cell).
struct Cells {
  int message;
  int cells;
  const char* where;
};

TEST(LanguageFiles, RussianLabelsFitTheirCells) {
  const Cells limits[] = {
      {MKeyHelp, kKeyLabelWidth, "key bar"}, {MKeyInfo, kKeyLabelWidth, "key bar"},
      {MKeyEdit, kKeyLabelWidth, "key bar"}, {MKeyTotals, kKeyLabelWidth, "key bar"},
      {MKeySearch, kKeyLabelWidth, "key bar"}, {MKeyExport, kKeyLabelWidth, "key bar"},
      {MKeyQuit, kKeyLabelWidth, "key bar"}, {MKeyNext, kKeyLabelWidth, "key bar"},
      {MKeyMarkedView, kKeyLabelWidth, "key bar"}, {MKeyAllView, kKeyLabelWidth, "key bar"},
      // Settings: the three labels at column 5 before their lines at 13; the
      // others from column 9 to the box's right edge at 50.
      {MConfigColours, 7, "settings"}, {MCodeTableTitle, 7, "settings"}, {MConfigMemoExt, 7, "settings"},
      {MConfigCodeDefault, 40, "settings"}, {MConfigShowRecNum, 40, "settings"},
      {MConfigMemoFull, 40, "settings"}, {MConfigSeparator, 40, "settings"},
      {MConfigAutoSave, 40, "settings"}, {MWildcards, 40, "settings"},
      // Table information: the widths of the lines' formats.
      {MInfoVersion, 16, "table information"}, {MInfoUpdate, 22, "table information"},
      {MInfoFlags, 24, "table information"}, {MInfoHeaderLength, 24, "table information"},
      {MInfoRecordLength, 24, "table information"}, {MInfoFieldCount, 24, "table information"},
      {MInfoMemoFile, 12, "table information"}, {MYes, 5, "table information"}, {MNo, 5, "table information"},
      {227, 24, "table information"},
      // The header editor: the date label at column 6 before its line at 28.
      {MInfoUpdate, 21, "header editor"},
      // Export: format label at 39 before the charset label at 47, which
      // ends at the box's edge at 57 as does its list; check boxes from 5
      // before the rule at 32; the sort buffer label at 34 before its line
      // at 51.
      {72, 7, "export"}, {73, 9, "export"}, {74, 9, "export"}, {75, 23, "export"},
      {76, 23, "export"}, {78, 23, "export"}, {80, 16, "export"},
  };
  const std::vector<std::string> russian = LanguageParse(Bytes("TabulorRus.lng"));
  for (const Cells& c : limits)
    EXPECT_LE(russian.at(c.message).size(), static_cast<size_t>(c.cells))
        << c.where << ": message " << c.message << " \"" << FromCp866(russian[c.message]) << "\"";
}

// The topic names of a help file, as written after '@'.
std::set<std::string> Topics(const std::string& hlf) {
  std::set<std::string> topics;
  size_t at = 0;
  while (at < hlf.size()) {
    size_t end = hlf.find('\n', at);
    if (end == std::string::npos) end = hlf.size();
    std::string line = hlf.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '@' && line != "@-" && line != "@+") topics.insert(line.substr(1));
    at = end + 1;
  }
  return topics;
}

// The two files hold the same topics, among them every topic the plug-in names.
TEST(HelpFiles, RussianHoldsEveryEnglishTopicAndEveryTopicThePlugInNames) {
  const std::set<std::string> english = Topics(Bytes("TabulorEng.hlf"));
  const std::set<std::string> russian = Topics(Bytes("TabulorRus.hlf"));
  EXPECT_EQ(russian, english);
  for (const char* topic :
       {"Contents", "Functions", "Edit", "Search", "Cond", "Status", "Export", "Import", "Config", "Totals", "Pack"}) {
    EXPECT_TRUE(english.count(topic)) << "English lacks " << topic;
    EXPECT_TRUE(russian.count(topic)) << "Russian lacks " << topic;
  }
}

// Every link of every topic, rendered by the help viewer, leads to a topic
// of the same file that the viewer can show.
TEST(HelpFiles, EveryLinkOfBothFilesFindsItsTopic) {
  for (const char* file : {"TabulorEng.hlf", "TabulorRus.hlf"}) {
    SCOPED_TRACE(file);
    const std::string hlf = Bytes(file);
    const std::set<std::string> topics = Topics(hlf);
    ASSERT_GT(topics.size(), 5u);
    int links = 0;
    for (const std::string& topic : topics) {
      HelpPage page;
      ASSERT_TRUE(HelpRender(hlf, topic, 76, &page)) << topic;
      EXPECT_FALSE(page.header.empty()) << topic << " has no title";
      for (const std::string& link : page.links) {
        ++links;
        HelpPage target;
        EXPECT_TRUE(link.empty() || link[0] != '<') << topic << " links out of the file: " << link;
        EXPECT_TRUE(HelpRender(hlf, link, 76, &target)) << topic << " links to a missing " << link;
      }
    }
    EXPECT_GT(links, 20) << "the links were read";
  }
}

}  // namespace
