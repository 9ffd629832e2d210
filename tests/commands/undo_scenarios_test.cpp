// Undo and redo as a user meets them: each kind of change, then Ctrl+Z (or
// Alt+Backspace), leaves the table and its memo file byte for byte as they
// were, and Ctrl+Shift+Z (or Alt+Shift+Backspace) as the change left them;
// an undo over a value another program changed since asks first; an
// appended record that others follow is flagged deleted, not cut (both
// POSIX only: see below); the journal keeps to its bound; a table opened for
// viewing refuses undo and says why; the journal goes with the run.
// Natively and against the DLL under wine.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "screen_read.h"
#include "stored_settings.h"
#include "screen_test.h"

namespace {

// Four records of a name, a number and a memo; record 3 deleted.
TableSpec MemoPeople(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5}, {"NOTE", 'M', 4}};
  const char* names[] = {"Anna", "Boris", "Clara", "Dmitri"};
  for (int i = 0; i < 4; ++i) {
    RecordBytes r;
    if (i == 2) r.Deleted();
    spec.records.push_back(r.CText(names[i], 12).Text("   " + std::to_string(10 + i), 5)
                               .I32(static_cast<int32_t>(memo.Add(std::string("memo of ") + names[i]))));
  }
  return spec;
}

class Undo : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MemoBytes source(2, 64);
    TableSpec spec = MemoPeople(source);
    spec.records.resize(2);
    Put("s.dbf", spec);
    PutFile("s.fpt", source.bytes());
  }
  // Puts the four-record table and its memo file.
  void PutTable() {
    MemoBytes memo(2, 64);
    Put("t.dbf", MemoPeople(memo));
    PutFile("t.fpt", memo.bytes());
  }
  void PutFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The table and its memo file after a run of keys (one Press text each,
  // "type:" text typed, "look" a look at the screen; a memo edit queued when
  // memo is given).
  std::pair<std::string, std::string> After(const std::vector<std::string>& keys, const char* memo = nullptr) {
    PutTable();
    Start();
    if (memo) QueueEdit(s, memo);
    for (const std::string& k : keys) {
      if (k.rfind("type:", 0) == 0) Type(s, k.substr(5));
      else if (k == "look") Look(s);  // a meter drops the keys queued before it
      else Press(s, k);
    }
    Run("/E t.dbf");
    EXPECT_FALSE(std::filesystem::exists(Path("t.dbf.~tab-journal"))) << "the journal goes with the run";
    return {ReadFolderFile(s, "t.dbf"), ReadFolderFile(s, "t.fpt")};
  }
};

TEST_F(Undo, EachKindOfChangeIsTakenBackAndDoneAgainByteForByte) {
  struct Case {
    const char* name;
    std::vector<std::string> change;
    const char* memo;  // the memo editor's new text, or null
  };
  const Case cases[] = {
      {"an edit in place", {"Enter", "type:Zed", "Enter"}, nullptr},
      {"a record saved", {"Down F4 Down", "type:7", "Enter"}, nullptr},
      {"a record appended", {"F4 Shift+Tab Enter"}, nullptr},
      {"a deletion flag", {"Down Del"}, nullptr},
      {"flags over marks", {"Space Space Space Ctrl+D"}, nullptr},
      {"a replace", {"Ctrl+F7", "type:a", "Tab", "type:XY", "Enter Enter"}, nullptr},
      {"an import", {"Shift+F9", "type:s.dbf", "Enter", "look"}, nullptr},
      {"a header edit", {"Shift+F2 Down", "type:22121999", "Enter"}, nullptr},
      {"a memo saved", {"Right Right F4"}, "a new memo for Anna"},
  };
  const auto before = [&] {
    PutTable();
    return std::pair{ReadFolderFile(s, "t.dbf"), ReadFolderFile(s, "t.fpt")};
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto changed = After(c.change, c.memo);
    ASSERT_NE(changed, before) << "the change changed nothing";
    std::vector<std::string> undo = c.change, redo = c.change;
    undo.push_back("Ctrl+Z");
    EXPECT_EQ(After(undo, c.memo), before) << "Ctrl+Z";
    undo.back() = "Alt+BS";
    EXPECT_EQ(After(undo, c.memo), before) << "Alt+Backspace";
    redo.push_back("Ctrl+Z Ctrl+Shift+Z");
    EXPECT_EQ(After(redo, c.memo), changed) << "Ctrl+Shift+Z";
    redo.back() = "Alt+BS Alt+Shift+BS";
    EXPECT_EQ(After(redo, c.memo), changed) << "Alt+Shift+Backspace";
  }
}

TEST_F(Undo, StepsGoBackOneCommandAtATimeAndNothingIsLeftToUndo) {
  const auto start = After({});
  const auto first = After({"Enter", "type:One", "Enter"});
  EXPECT_EQ(After({"Enter", "type:One", "Enter", "Down Enter", "type:Two", "Enter", "Ctrl+Z"}), first);
  PutTable();
  Start();
  Press(s, "Enter");
  Type(s, "One");
  Press(s, "Enter Ctrl+Z Ctrl+Z");
  const int nothing = Look(s);
  Press(s, "Enter Ctrl+Shift+Z Ctrl+Shift+Z");
  const int noRedo = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, nothing), "Nothing to undo")) << ScreenText(Shot(s, nothing));
  EXPECT_TRUE(HasText(Shot(s, noRedo), "Nothing to redo")) << ScreenText(Shot(s, noRedo));
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), first.first) << "the one step redone";
  (void)start;
}

#if !defined(_WIN32)
// On Windows the table's own share mode keeps every other writer out while
// it is open, so only POSIX meets another program's write mid-run.

// Another program's write between the change and the undo, done by the
// test while the run waits for its next key.
void WriteAsOther(const std::string& path, size_t at, const std::string& bytes) {
  std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
  other.seekp(static_cast<std::streamoff>(at));
  other.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(Undo, AnUndoOverAnotherProgramsChangeAsksFirst) {
  const struct {
    const char* answer;  // the question's button
    const char* name;    // record 1's name afterwards
  } cases[] = {{"Enter", "Anna"}, {"Right Enter", "Theirs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    PutTable();
    Start();
    Press(s, "Enter");
    Type(s, "Mine");
    Press(s, "Enter");
    const std::string table = Path("t.dbf");
    Call(s, [table](Script&) {
      const std::string file = [&] {
        std::ifstream in(table, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }();
      const size_t header = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
      WriteAsOther(table, header + 1, std::string("\0\6Theirs", 8));
    });
    Press(s, "Ctrl+Z");
    const int question = Look(s);
    Press(s, c.answer);
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, question), "Record 1 was changed by another program since"))
        << ScreenText(Shot(s, question));
    const std::string file = ReadFolderFile(s, "t.dbf");
    const size_t header = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
    EXPECT_EQ(file.substr(header + 3, std::string(c.name).size()), c.name);
  }
}

TEST_F(Undo, AnAppendOthersFollowIsFlaggedDeletedAndSaidSo) {
  PutTable();
  Start();
  Press(s, "F4 Shift+Tab Enter");  // record 5 appended from record 1
  const std::string table = Path("t.dbf");
  // Another program appends record 6 and counts it.
  Call(s, [table](Script&) {
    std::string file = [&] {
      std::ifstream in(table, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const size_t header = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
    const size_t length = static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8;
    WriteAsOther(table, header + 5 * length, file.substr(header, length) + "\x1a");
    WriteAsOther(table, 4, std::string("\6\0\0\0", 4));
  });
  Press(s, "Ctrl+Z");
  const int said = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, said), "are not the last ones: flagged deleted")) << ScreenText(Shot(s, said));
  const std::string file = ReadFolderFile(s, "t.dbf");
  const size_t header = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
  const size_t length = static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8;
  EXPECT_EQ(file[4], 6) << "both records stay";
  EXPECT_EQ(file[header + 4 * length], '*');
  EXPECT_EQ(file[header + 5 * length], ' ');
}

#endif

// The setting "UndoLimit" bounds the journal: it never holds much more than
// the bound (the last step whole), and the oldest steps are gone from it.
TEST_F(Undo, TheJournalKeepsToItsBound) {
  PutTable();
  Start();
  PutSetting(s, "UndoLimit", DwordValue(4));  // kilobytes
  const std::string journal = Path("t.dbf.~tab-journal");
  auto largest = std::make_shared<uintmax_t>(0);
  for (int i = 0; i < 80; ++i) {
    Press(s, i % 4 == 0 ? "Ctrl+PgUp Enter" : "Down Enter");
    Type(s, "edit " + std::to_string(i));
    Press(s, "Enter");
    Call(s, [journal, largest](Script&) {
      std::error_code e;
      *largest = std::max(*largest, std::filesystem::file_size(journal, e));
    });
  }
  for (int i = 0; i < 80; ++i) Press(s, "Ctrl+Z");
  const int last = Look(s);
  Run("/E t.dbf");
  EXPECT_GT(*largest, 2048u) << "the journal grew";
  EXPECT_LE(*largest, 4096u) << "and kept to its bound";
  EXPECT_TRUE(HasText(Shot(s, last), "Nothing to undo")) << "the oldest steps were dropped";
  const std::string file = ReadFolderFile(s, "t.dbf");
  EXPECT_NE(file.find("edit "), std::string::npos) << "the edits of the dropped steps stay";
}

TEST_F(Undo, ATableOpenedForViewingRefusesUndoAndSaysWhy) {
  PutTable();
  Press(s, "Ctrl+Z");
  const int refused = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "Nothing can be undone: the table is open for reading only"))
      << ScreenText(Shot(s, refused));
  EXPECT_TRUE(HasText(Shot(s, refused), "opened for viewing (without /E)"));
}

}  // namespace
