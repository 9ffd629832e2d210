// Memos of tables in their own code page, in the host's editor: the editor
// gets the memo's letters (the host reads the table's code page and converts
// from it, whatever the screen's page), and the saved text goes back into
// that page; a character the page lacks is counted, never dropped in
// silence. Natively and against the DLL under wine.
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

struct MemoCase {
  int page;
  uint8_t mark;
  const char* cpg;
  const char* stored;  // the memo as the table holds it (UTF-8 here)
  const char* edited;  // what the user writes in its place
};

const MemoCase kCases[] = {
    {1251, 0xC9, nullptr, "Привет из 1251", "Привет, мир «ёж»"},
    {866, 0x65, nullptr, "Привет из 866", "Привет, мир"},
    {1252, 0x03, nullptr, "café déjà", "naïve é €"},
    {kPlatUtf8CodePage, 0x00, "UTF-8", "Ёлка 日本", "Ёлка 月"},
};

class CodePageMemos : public ScreenTest {
 protected:
  // m.dbf (dBase III with a memo): NAME C 8, NOTES M 10 holding block 1 of
  // m.dbt, which holds the memo in the case's page.
  void Build(const MemoCase& c) {
    MemoBytes memo(0, 512);
    const uint32_t block = memo.Add(InCodePage(c.page, c.stored));
    TableSpec spec;
    spec.version = 0x83;
    spec.standard = true;
    spec.codePageMark = c.mark;
    spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 10}};
    char number[11];
    std::snprintf(number, sizeof number, "%10u", block);
    spec.records = {RecordBytes().Text("one", 8).Text(number, 10)};
    Put("m.dbf", spec);
    std::ofstream(Path("m.dbt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
    if (c.cpg) std::ofstream(Path("m.cpg")) << c.cpg;
  }
};

TEST_F(CodePageMemos, TheEditorGetsTheMemosLettersAndTheTextGoesBackInItsPage) {
  for (const MemoCase& c : kCases) {
    SCOPED_TRACE(c.page);
    Start();
    Build(c);
    QueueEdit(s, c.edited);
    Press(s, "Right F4");
    Run("/E m.dbf");
    ASSERT_EQ(s.editorCalls.size(), 1u);
    EXPECT_EQ(s.editorCalls[0].original, c.stored);
    EXPECT_EQ(s.editorCalls[0].codePage, c.page);
    EXPECT_EQ(s.editorCalls[0].missing, 0);
    EXPECT_NE(ReadFolderFile(s, "m.dbt").find(InCodePage(c.page, c.edited)), std::string::npos);
    // And a fresh run hands the new text over again.
    Start();
    Press(s, "Right F4");
    Run("m.dbf");
    ASSERT_EQ(s.editorCalls.size(), 1u);
    EXPECT_EQ(s.editorCalls[0].original, c.edited);
  }
}

TEST_F(CodePageMemos, ACharacterThePageLacksIsCounted) {
  Build(kCases[0]);
  QueueEdit(s, "Привет 日本");
  Press(s, "Right F4");
  Run("/E m.dbf");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].missing, 2);
}

}  // namespace
