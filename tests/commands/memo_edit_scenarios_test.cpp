// Memos in the host's editor, as a user meets them: F4 on a memo column
// opens the memo, a saved change is written back into the memo file of each
// kind (growing past its blocks or shrinking), and a second run reads every
// memo back through the editor: the edited one changed, all others as they
// were. Viewing on a read-only table, the dBase III end byte and the cases
// where nothing opens are covered too.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/checked_io.h"
#include "other_program.h"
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

// While the text is in the editor another program holds record 2's lock,
// gives the record another memo, or removes records: the save is refused
// with the message of what it did, naming the record, the memo file stays
// byte for byte, and the table is shown as the file holds it.
TEST_F(MemoEditing, ASaveThatAnotherProgramsWorkRefusesStoresNothing) {
  struct Case {
    const char* what;
    const char* message;
    int rows;  // records shown afterwards
  } cases[] = {
      {"lock", "Record 2 is locked by another program", 4},
      {"memo", "Another program changed this value of record 2 meanwhile", 4},
      {"cut", "Another program removed records", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(2);
    const std::string memo = MemoFile();
    const std::string table = ReadFolderFile(s, "m.tbl");
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(table[at]) | static_cast<uint8_t>(table[at + 1]) << 8; };
    const uint64_t headerLength = u16(8), recordLength = u16(10);
    OtherProgram other(Path("m.tbl"));
    ASSERT_NE(other.file, kNoFile);
    const std::string what = c.what;
    Start();
    QueueEdit(s, "edited", true, [&] {
      if (what == "lock") {
        ASSERT_TRUE(PlatFileLock(other.file, OtherProgram::RecordLockAt(1, 2, 0, 0), 1));
      } else if (what == "memo") {
        const uint8_t third = static_cast<uint8_t>(table[headerLength + 2 * recordLength + 9]);
        const uint8_t block[4] = {third, 0, 0, 0};  // record 3's memo
        ASSERT_TRUE(WriteAllAt(other.file, headerLength + recordLength + 9, block, 4));
      } else {
        const uint8_t one[4] = {1, 0, 0, 0};
        ASSERT_TRUE(WriteAllAt(other.file, 4, one, 4));
        ASSERT_TRUE(PlatFileSetSize(other.file, static_cast<int64_t>(headerLength + recordLength)));
      }
    });
    Press(s, "Right Down F4");
    const int box = Look(s);
    Press(s, "Enter");
    const int after = Look(s);
    Run("/E m.tbl");
    ASSERT_EQ(s.editorCalls.size(), 1u);
    EXPECT_TRUE(HasText(Shot(s, box), c.message)) << ScreenText(Shot(s, box));
    EXPECT_EQ(MemoFile(), memo) << "no block of the refused store stays";
    EXPECT_EQ(FilledRows(Shot(s, after)), c.rows) << ScreenText(Shot(s, after));
  }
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
