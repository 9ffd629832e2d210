// Memos in the host's editor, as a user meets them: F4 on a memo column
// opens the memo, a saved change is written back into the memo file of each
// kind (growing past its blocks or shrinking), and a second run reads every
// memo back through the editor: the edited one changed, all others as they
// were. Viewing on a read-only table, the dBase III end byte and the cases
// where nothing opens are covered too, and binary objects (G, P) in the
// host's viewer.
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

// F3 and F4 on a G or P column: the object's bytes, byte for byte as the
// memo file holds them after the block header (a picture block of type 0
// too), or a field of this system's layout holding its bytes itself, go to
// the host's viewer, and the file is removed afterwards; a record without an
// object, or a host without a viewer, says so. Nothing is written.
TEST_F(MemoEditing, BinaryObjectsGoToTheHostsViewer) {
  const Bytes picture = {0x89, 'P', 'N', 'G', 0x00, 0x1A, 0xFF, 0x0D, 0x0A};
  const Bytes general = {0xD0, 0xCF, 0x11, 0xE0, 0x00, 0x00, 0x1A};
  MemoBytes memo(2, 64);
  Bytes block = {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(picture.size())};  // type 0: a picture
  block.insert(block.end(), picture.begin(), picture.end());
  const uint32_t pictureBlock = memo.AddRaw(block);
  const uint32_t generalBlock = memo.Add(std::string(general.begin(), general.end()));
  TableSpec standard;
  standard.version = 0x30;
  standard.standard = true;
  standard.fields = {{"NAME", 'C', 4}, {"PIC", 'P', 4}, {"OLE", 'G', 4}};
  standard.records.push_back(RecordBytes().Text("one", 4).I32(static_cast<int32_t>(pictureBlock))
                                 .I32(static_cast<int32_t>(generalBlock)));
  standard.records.push_back(RecordBytes().Text("two", 4).I32(0).I32(0));
  Put("o.dbf", standard);
  std::ofstream(Path("o.fpt"), std::ios::binary)
      .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  TableSpec own;
  own.version = 0x30;
  own.fields = {{"NAME", 'C', 6}, {"OLE", 'G', 6}};
  own.records.push_back(RecordBytes().CText("one", 6).Raw({1, 2, 0, 0x1A, 0, 0}));
  Put("own.dbf", own);
  const std::string before = ReadFolderFile(s, "o.dbf") + ReadFolderFile(s, "o.fpt");
  auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
  struct Case {
    const char* what;
    const char* table;
    const char* keys;
    bool viewer;
    std::string shown;  // the viewer's bytes; empty: the box
    const char* box;
    const char* title;
  } cases[] = {
      {"F3 on a picture", "o.dbf", "Right F3", true, text(picture), nullptr, "PIC─1─8"},
      {"F4 on a general field", "o.dbf", "Right Right F4", true, text(general), nullptr, "OLE─1─9"},
      {"this system's own G", "own.dbf", "Right F3", true, std::string("\1\2\0\x1A\0\0", 6), nullptr, "OLE─1─0"},
      {"no object", "o.dbf", "Down Right F3", true, "", "The record holds no object in this field", nullptr},
      {"a host without a viewer", "o.dbf", "Right F4", false, "", "The host has no viewer", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    s.noViewer = !c.viewer;
    Press(s, c.keys);
    const int box = Look(s);
    Press(s, "Esc");
    Run(std::string("/E ") + c.table);
    if (c.box == nullptr) {
      ASSERT_EQ(s.viewerCalls.size(), 1u);
      EXPECT_EQ(s.viewerCalls[0].bytes, c.shown);
      EXPECT_EQ(s.viewerCalls[0].title, c.title);
      EXPECT_FALSE(std::filesystem::exists(s.viewerCalls[0].path)) << "the temporary file is removed";
    } else {
      EXPECT_TRUE(s.viewerCalls.empty());
      EXPECT_TRUE(HasText(Shot(s, box), c.box)) << ScreenText(Shot(s, box));
    }
    EXPECT_TRUE(s.editorCalls.empty());
  }
  EXPECT_EQ(ReadFolderFile(s, "o.dbf") + ReadFolderFile(s, "o.fpt"), before) << "nothing written";
}

}  // namespace
