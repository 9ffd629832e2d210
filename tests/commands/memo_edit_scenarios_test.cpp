// Memos in the host's editor, as a user meets them: F4 on a memo column
// opens the memo, a saved change is written back into the memo file of each
// kind (growing past its blocks or shrinking), and a second run reads every
// memo back through the editor: the edited one changed, all others as they
// were. Viewing on a read-only table, the dBase III end byte and the cases
// where nothing opens are covered too.
#include <filesystem>
#include <fstream>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};
const char* const kMemoNames[3] = {"m.DBT", "m.DBT", "m.FPT"};
const std::string kTexts[3] = {"first memo", "the second memo, a little longer", "third"};

class MemoEditing : public ScreenTest {
 protected:
  // m.tbl: NAME C 8 and NOTES M 4, three records with memos (64-byte blocks;
  // dBase III has 512). The table extension is none the default MemExt list
  // maps, so the memo file has the kind's default extension.
  void Build(int kind) {
    kind_ = kind;
    MemoBytes memo(kind, 64);
    TableSpec spec;
    spec.version = kVersions[kind];
    spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
    const char* const names[3] = {"r1", "r2", "r3"};
    for (int i = 0; i < 3; ++i)
      spec.records.push_back(RecordBytes().CText(names[i], 8).I32(static_cast<int32_t>(memo.Add(kTexts[i]))));
    spec.records.push_back(RecordBytes().CText("none", 8).I32(0));
    Put("m.tbl", spec);
    std::ofstream(Path(kMemoNames[kind]), std::ios::binary)
        .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  }
  // Every memo as the editor receives it in a fresh run, record by record.
  std::vector<std::string> Memos() {
    Start();
    Press(s, "Right F4 Down F4 Down F4");
    Run("m.tbl");
    std::vector<std::string> texts;
    for (const ScriptEditorCall& call : s.editorCalls) texts.push_back(call.original);
    return texts;
  }
  std::string MemoFile() const { return ReadFolderFile(s, kMemoNames[kind_]); }
  int kind_ = 0;
};

TEST_F(MemoEditing, ChangedMemosGrowAndShrinkInEveryKind) {
  const std::string longer(600, 'L');  // past the old blocks of every kind
  for (int kind : {0, 1, 2}) {
    for (const std::string& text : {longer, std::string("s")}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(text.size()) + " characters");
      Build(kind);
      Start();
      QueueEdit(s, text);
      Press(s, "Right Down F4");  // the memo of record 2
      const int grid = Look(s);
      Run("/E m.tbl");
      ASSERT_EQ(s.editorCalls.size(), 1u);
      EXPECT_EQ(s.editorCalls[0].original, kTexts[1]);
      EXPECT_EQ(s.editorCalls[0].answer, 1);
      EXPECT_FALSE(std::filesystem::exists(s.editorCalls[0].path)) << "the temporary file is removed";
      // Every saved text goes to fresh blocks (the old memo stays whole until
      // the field names them): the grid shows the new number.
      const std::string row = GridLine(Shot(s, grid), 1);
      const std::string old = kind == 0 ? "│#2 " : "│#9 ";  // dBase III: 512-byte blocks 1, 2, 3
      EXPECT_EQ(row.find(old), std::string::npos) << row;
      EXPECT_EQ(Memos(), (std::vector<std::string>{kTexts[0], text, kTexts[2]}));
    }
  }
}

// Enter on a memo column opens the memo, as F4 does.
TEST_F(MemoEditing, EnterOnAMemoColumnOpensTheMemo) {
  Build(2);
  Press(s, "Right Enter");
  Run("/E m.tbl");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].original, kTexts[0]);
}

// A Visual FoxPro memo made null (Ctrl+Del) opens empty, whatever text its
// block number still names; a text saved for it clears the null bit, so the
// grid and the next run show the new text, not Null.
TEST_F(MemoEditing, ANullMemoOpensEmptyAndATextSavedClearsTheNull) {
  MemoBytes memo(2, 64);
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4, 0, 0x02}, NullFlagsSpec(1)};
  spec.records = {RecordBytes().CText("r1", 8).I32(static_cast<int32_t>(memo.Add("hidden text"))).Raw({0x00})};
  Put("m.tbl", spec);
  std::ofstream(Path("m.FPT"), std::ios::binary)
      .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  QueueEdit(s, "REPLACED TEXT");
  Press(s, "Right Ctrl+Del");
  const int nulled = Look(s);
  Press(s, "F4");
  const int saved = Look(s);
  Run("/E m.tbl");
  EXPECT_NE(GridLine(Shot(s, nulled), 0).find("Null"), std::string::npos) << ScreenText(Shot(s, nulled));
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].original, "") << "the text behind the null bit is no value";
  EXPECT_EQ(GridLine(Shot(s, saved), 0).find("Null"), std::string::npos) << ScreenText(Shot(s, saved));
  const std::string table = ReadFolderFile(s, "m.tbl");
  EXPECT_EQ(static_cast<uint8_t>(table[ComputedHeaderLength(spec) + 1 + 8 + 4]), 0) << "the null bit is clear";
  Start();
  Press(s, "Right F4");
  Run("m.tbl");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].original, "REPLACED TEXT");
}

TEST_F(MemoEditing, TitleNamesColumnRecordAndBlock) {
  Build(2);
  Press(s, "Right Down Down F4");
  Run("/E m.tbl");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].title, "NOTES─3─10");  // 64-byte blocks: header 8 blocks, then 8, 9, 10
}

TEST_F(MemoEditing, LeavingWithoutSavingWritesNothing) {
  Build(1);
  const std::string before = MemoFile();
  QueueEdit(s, "not saved", false);
  Press(s, "Right F4");
  Run("/E m.tbl");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(s.editorCalls[0].path));
  EXPECT_EQ(MemoFile(), before);
}

TEST_F(MemoEditing, ReadOnlyTableShowsTheMemoAndRefusesTheSave) {
  Build(2);
  const std::string before = MemoFile();
  QueueEdit(s, "changed");
  Press(s, "Right F4");
  const int box = Look(s);
  Press(s, "Esc");
  Run("m.tbl");
  ASSERT_EQ(s.editorCalls.size(), 1u);
  EXPECT_EQ(s.editorCalls[0].original, kTexts[0]);
  EXPECT_TRUE(HasText(Shot(s, box), "The table is open for reading only")) << ScreenText(Shot(s, box));
  EXPECT_EQ(MemoFile(), before);
}

TEST_F(MemoEditing, DbaseThreeRefusesItsEndByte) {
  Build(0);
  const std::string before = MemoFile();
  QueueEdit(s, "cut\x1A here");
  Press(s, "Right F4");
  const int box = Look(s);
  Press(s, "Esc");
  Run("/E m.tbl");
  EXPECT_TRUE(HasText(Shot(s, box), "cannot hold the byte 1A")) << ScreenText(Shot(s, box));
  EXPECT_EQ(MemoFile(), before);
}

TEST_F(MemoEditing, NothingOpensWithoutAMemoOrAMemoFile) {
  Build(2);
  Press(s, "Right Down Down Down F4");  // record 4: block 0
  Run("/E m.tbl");
  EXPECT_TRUE(s.editorCalls.empty());

  std::filesystem::remove(Path("m.FPT"));
  Start();
  Press(s, "Right F4");
  const int box = Look(s);
  Press(s, "Esc");
  Run("/E m.tbl");
  EXPECT_TRUE(s.editorCalls.empty());
  EXPECT_TRUE(HasText(Shot(s, box), "The table has no memo file")) << ScreenText(Shot(s, box));
}

}  // namespace
