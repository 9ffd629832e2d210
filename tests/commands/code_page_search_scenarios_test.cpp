// A search that ignores case, in tables of several code pages on a host
// whose screen page is the table's partner (866 beside 1251 and so on): the
// letters fold in the table's page, whether the text is shown as stored or
// converted from the ANSI page, so ё and Ё find each other in 1251 as in
// 866. The host's code pages are set by its settings, which Windows lacks.
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

struct FoldCase {
  uint32_t oem, ansi;
  int page;          // the table's page
  uint8_t mark;
  const char* second;  // record 2's text (UTF-8); record 1 is "Иванов Иван"
  const char* keys[3];  // each finds record 2
};

const FoldCase kCases[] = {
    {866, 1251, 1251, 0xC9, "Петров Пётр", {"Пётр", "пётр", "ПЁТР"}},
    {866, 1251, 866, 0x65, "Петров Пётр", {"Пётр", "пётр", "ПЁТР"}},
    {852, 1250, 1250, 0xC8, "Łódź Kraków", {"łódź", "KRAKÓW", "ŁÓDŹ"}},
    {737, 1253, 1253, 0xCB, "ΠΕΙΡΑΙΑΣ", {"πειραιας", "Πειραιας", "ΠΕΙΡΑΙΑς"}},
    {857, 1254, 1254, 0xCA, "Güzel Ağaç", {"GÜZEL", "ağaç", "AĞAÇ"}},
    {437, 1252, 1252, 0x03, "Café Déjà", {"café", "CAFÉ", "déjà"}},
};

TableSpec TwoNames(const FoldCase& c) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.codePageMark = c.mark;
  spec.fields = {{"NAME", 'C', 20}};
  spec.records = {RecordBytes().Text(InCodePage(c.page, c.page == 1253 ? "Αθηνα" : "Иванов Иван"), 20),
                  RecordBytes().Text(InCodePage(c.page, c.second), 20)};
  return spec;
}

TEST_F(ScreenTest, ASearchThatIgnoresCaseFoldsInTheTablesCodePage) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows the OEM and ANSI pages are the system's";
#endif
  for (const FoldCase& c : kCases)
    for (const char* key : c.keys) {
      SCOPED_TRACE(std::to_string(c.page) + " " + key);
      Start();
      UseHostCodePages(s, c.oem, c.ansi);
      Put("t.dbf", TwoNames(c));
      Press(s, "F7");
      Type(s, key);
      Press(s, "Enter");
      const int found = Look(s);
      Run("t.dbf");
      EXPECT_EQ(CursorRecordOf(Shot(s, found)), 2) << ScreenText(Shot(s, found));
      EXPECT_NE(GridLine(Shot(s, found), 1).find(c.second), std::string::npos) << GridLine(Shot(s, found), 1);
    }
}

// A search text, a replacement or a condition's value with a character the
// table's page lacks would match nothing (or, as '?', any character): the
// box names it and nothing is searched. OEM 437 has the box line; CP1252
// has not.
TEST_F(ScreenTest, ATypedTextWithACharacterThePageLacksIsRefused) {
  const FoldCase c = kCases[5];
  struct Case {
    const char* what;
    const char* keys;  // before the text
    const char* then;  // after it
  } cases[] = {
      {"search", "F7", "Enter"},
      {"replace", "Ctrl+F7", "Enter"},
      {"condition", "Alt+F7 Tab Tab", "Enter"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Start();
    Put("t.dbf", TwoNames(c));
    Press(s, "Down");
    Press(s, k.keys);
    Type(s, "│");
    Press(s, k.then);
    const int refusal = Look(s);
    Press(s, "Enter");
    const int after = Look(s);
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, refusal), "The table's code page 1252 has no character for: │"))
        << ScreenText(Shot(s, refusal));
    EXPECT_EQ(CursorRecordOf(Shot(s, after)), 2) << "nothing searched";
  }
}

}  // namespace
