// Index files on the browse screen as a user meets them: the order chosen
// with Alt+F2 names its tag in the title and the grid, page keys and the
// first and last record follow it (a descending tag backwards); typed
// characters seek; a change an index cannot follow is refused with a box
// naming file, tag and expression, or made when the settings accept it
// (byte 28 cleared on request); F2's index list shows files and tags and
// keeps a file found beside the table; Alt+Shift+F2 rebuilds under the
// table's locks; an index another program put in the place of the open one
// is followed. The index files are read back with the engine.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_heap.h"
#include "engine/index_build.h"
#include "engine/index_open.h"
#include "index_tables.h"
#include "other_program.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"

namespace {

constexpr uint32_t kSeed = 5, kRecords = 60;

Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class IndexScreen : public ScreenTest {
 protected:
  PlatHeap heap = nullptr;
  void SetUp() override {
    ScreenTest::SetUp();
    heap = PlatHeapCreate(1 << 16);
    SetEngineHeap(heap);
  }
  void TearDown() override {
    SetEngineHeap(nullptr);
    PlatHeapDestroy(heap);
    ScreenTest::TearDown();
  }
  // t.dbf (byte 28 set) and index files written from it by the engine.
  void PutTable() {
    TableSpec spec = PeopleTable(kSeed, kRecords);
    spec.tableFlags = 0x01;
    Put("t.dbf", spec);
  }
  void Build(const char* file, uint8_t format, const IndexTagSpec* tags, uint16_t count) {
    DbfTable t{};
    ASSERT_FALSE(OpenFailed(OpenTable(t, Path("t.dbf").c_str(), 0)));
    EXPECT_EQ(BuildIndexFile(Path(file).c_str(), format, t, "T", tags, count, 0), kIndexOk);
    CloseTable(t);
  }
  // The records of a tag in its stored order (backwards: from its end).
  std::vector<uint32_t> Order(const char* file, uint16_t tag, bool backwards = false) {
    std::vector<uint32_t> out;
    DbfTable t{};
    IndexFile ix;
    EXPECT_FALSE(OpenFailed(OpenTable(t, Path("t.dbf").c_str(), 1)));
    EXPECT_EQ(OpenIndexFile(ix, Path(file).c_str(), t, "T", 1), kIndexOk);
    for (const KeyEntry& e : WalkTag(ix, tag, backwards)) out.push_back(e.recno);
    CloseIndexFile(ix);
    CloseTable(t);
    return out;
  }
  // The entries of a tag as the file holds them, against those the same
  // tag gets built afresh from the records.
  void ExpectCurrent(const char* file, uint8_t format, const IndexTagSpec& tag) {
    const std::string fresh = "fresh" + std::filesystem::path(file).extension().string();
    Build(fresh.c_str(), format, &tag, 1);
    DbfTable t{};
    IndexFile kept, built;
    ASSERT_FALSE(OpenFailed(OpenTable(t, Path("t.dbf").c_str(), 1)));
    ASSERT_EQ(OpenIndexFile(kept, Path(file).c_str(), t, "T", 1), kIndexOk);
    ASSERT_EQ(OpenIndexFile(built, Path(fresh).c_str(), t, "T", 1), kIndexOk);
    uint16_t at = 0;
    while (at < kept.tagCount && std::string(kept.tags[at].name) != tag.name) ++at;
    ASSERT_LT(at, kept.tagCount);
    EXPECT_TRUE(WalkTag(kept, at) == WalkTag(built, 0)) << file;
    CloseIndexFile(kept);
    CloseIndexFile(built);
    CloseTable(t);
    std::filesystem::remove(Path(fresh));
  }
  // The record numbers of the grid's rows.
  static std::vector<uint32_t> Rows(const ScriptScreen& screen) {
    std::vector<uint32_t> out;
    for (int row = 0; row < FilledRows(screen); ++row) out.push_back(static_cast<uint32_t>(RowNumber(screen, row)));
    return out;
  }
  static std::vector<uint32_t> Slice(const std::vector<uint32_t>& v, size_t from, size_t count) {
    return std::vector<uint32_t>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + count));
  }
};

const IndexTagSpec kName = {"NAME", "NAME", nullptr, 0, 0, 0};
const IndexTagSpec kTags[] = {kName, {"DOWN", "DAY", nullptr, 0, 1, 0}};

TEST_F(IndexScreen, TheGridFollowsTheChosenTagAndTypedCharactersSeek) {
  PutTable();
  Build("t.cdx", kIndexCdx, kTags, 2);
  const std::vector<uint32_t> byName = Order("t.cdx", 1);
  ASSERT_EQ(byName.size(), kRecords);
  // The menu: record order, then the tags in the file's order (DOWN, NAME).
  Press(s, "Alt+F2 Down Down Enter");
  const int chosen = Look(s);
  Press(s, "PgDn PgDn");
  const int page = Look(s);
  Press(s, "Ctrl+PgDn");
  const int last = Look(s);
  Press(s, "Ctrl+PgUp");
  Type(s, "Fi");
  const int sought = Look(s);
  Press(s, "Esc");
  const int ended = Look(s);
  Press(s, "Alt+F2 Home Down Enter");
  const int down = Look(s);
  Press(s, "Alt+F2 Home Enter");
  const int records = Look(s);
  Run("/N t.dbf");

  const int rows = FilledRows(Shot(s, chosen));
  ASSERT_EQ(rows, 22);
  EXPECT_NE(TitleLine(Shot(s, chosen)).find("[NAME]"), std::string::npos) << TitleLine(Shot(s, chosen));
  EXPECT_EQ(Rows(Shot(s, chosen)), Slice(byName, 0, rows));
  EXPECT_EQ(Rows(Shot(s, page)), Slice(byName, rows - 1, rows)) << "a page on from the last row";
  EXPECT_EQ(Rows(Shot(s, last)), Slice(byName, kRecords - rows, rows));
  EXPECT_EQ(CursorRecordOf(Shot(s, last)), static_cast<int>(byName.back()));
  // The first name at or past "Fi", compared as the stored bytes.
  uint32_t first = 0;
  for (uint32_t n : byName)
    if (first == 0 && PersonAt(kSeed, n).name >= std::string("Fi")) first = n;
  EXPECT_EQ(CursorRecordOf(Shot(s, sought)), static_cast<int>(first)) << ScreenText(Shot(s, sought));
  EXPECT_NE(TitleLine(Shot(s, sought)).find("Seek: Fi"), std::string::npos);
  EXPECT_EQ(TitleLine(Shot(s, ended)).find("Seek:"), std::string::npos) << "Esc ends the seek";
  EXPECT_TRUE(HasText(Shot(s, ended), "1Help")) << "and leaves the screen open";
  // A descending tag of FoxPro's stored ascending: shown from its end.
  EXPECT_EQ(Rows(Shot(s, down)), Slice(Order("t.cdx", 0, true), 0, rows));
  EXPECT_EQ(TitleLine(Shot(s, records)).find("["), std::string::npos);
  EXPECT_EQ(RowNumber(Shot(s, records), 0), 1);
}

// A unique tag cannot be kept current one record at a time.
const IndexTagSpec kWithUnique[] = {kName, {"ONCE", "DAY", nullptr, 1, 0, 0}};

TEST_F(IndexScreen, AChangeAnIndexCannotFollowIsRefusedOrAcceptedAsTheSettingsSay) {
  PutTable();
  Build("t.cdx", kIndexCdx, kWithUnique, 2);
  const Bytes table = FileBytes(Path("t.dbf")), index = FileBytes(Path("t.cdx"));
  Press(s, "Enter");
  const int refused = Look(s);
  Press(s, "Enter Ctrl+PgDn Del");
  const int again = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "Index t.cdx, tag ONCE (DAY)")) << ScreenText(Shot(s, refused));
  EXPECT_TRUE(HasText(Shot(s, again), "Index t.cdx, tag ONCE (DAY)")) << "Del too";
  EXPECT_EQ(FileBytes(Path("t.dbf")), table);
  EXPECT_EQ(FileBytes(Path("t.cdx")), index);

  Start();
  PutSetting(s, "IndexStale", DwordValue(1));
  PutSetting(s, "IndexFlag", DwordValue(1));
  Press(s, "Enter Ctrl+Y");
  Type(s, "Aaron");
  Press(s, "Enter");
  Run("/E t.dbf");
  const Bytes changed = FileBytes(Path("t.dbf"));
  const size_t first = changed[8] | changed[9] << 8;
  EXPECT_EQ(std::string(changed.begin() + static_cast<long>(first) + 1, changed.begin() + static_cast<long>(first) + 6),
            "Aaron");
  EXPECT_EQ(changed[28], 0x00) << "byte 28 no longer names the index left behind";
  EXPECT_EQ(FileBytes(Path("t.cdx")), index);
}

// What an undo and a redo write, the kept index follows: after each kind of
// change, its undo and its redo, the tag holds what a build from the records
// gives, and the table is as before the change or as the change left it.
TEST_F(IndexScreen, TheKeptIndexFollowsEachUndoAndRedo) {
  const struct {
    const char* name;
    std::vector<std::string> change;
  } cases[] = {
      {"an edit in place", {"Enter Ctrl+Y", "type:Aaron", "Enter"}},
      {"a record appended", {"F4 Shift+Tab Enter"}},
      {"a replace", {"Ctrl+F7", "type:a", "Tab", "type:Q", "Enter Enter"}},
      {"an import", {"Shift+F9", "type:s.dbf", "Enter", "look"}},
  };
  // The table after a run of keys ("type:" text typed, "look" a look at
  // the screen: a meter drops the keys queued before it), its index checked.
  const auto after = [&](const std::vector<std::string>& keys) {
    Start();
    PutTable();
    Build("t.cdx", kIndexCdx, &kName, 1);
    Put("s.dbf", PeopleTable(kSeed + 1, 3));
    for (const std::string& k : keys) {
      if (k.rfind("type:", 0) == 0) Type(s, k.substr(5));
      else if (k == "look") Look(s);
      else Press(s, k);
    }
    Run("/E t.dbf");
    ExpectCurrent("t.cdx", kIndexCdx, kName);
    return FileBytes(Path("t.dbf"));
  };
  const Bytes before = after({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes changed = after(c.change);
    ASSERT_NE(changed, before) << "the change changed nothing";
    std::vector<std::string> keys = c.change;
    keys.push_back("Ctrl+Z");
    EXPECT_EQ(after(keys), before) << "undone";
    keys.push_back("Ctrl+Shift+Z");
    EXPECT_EQ(after(keys), changed) << "redone";
  }
}

// An undo is a change like any other: while an index cannot follow it, it
// is refused with the index's box and writes nothing, and stays to be done
// once the settings accept what the index cannot follow. POSIX only: the
// setting is changed while the run goes on, and on Windows the test's
// registry write ends the private key the test host gave the run.
#if !defined(_WIN32)
TEST_F(IndexScreen, AnUndoTheIndexCannotFollowIsRefusedAndStays) {
  PutTable();
  Build("t.cdx", kIndexCdx, kWithUnique, 2);
  const Bytes table = FileBytes(Path("t.dbf")), index = FileBytes(Path("t.cdx"));
  PutSetting(s, "IndexStale", DwordValue(1));
  Press(s, "Enter Ctrl+Y");
  Type(s, "Aaron");
  Press(s, "Enter");
  // The setting turned off; the default view (Alt+F6) reads it again.
  const auto accept = [this](uint32_t on) {
    Call(s, [on](Script& script) { PutSetting(script, "IndexStale", DwordValue(on)); });
    Press(s, "Alt+F6");
  };
  accept(0);
  auto changed = std::make_shared<std::pair<Bytes, Bytes>>();
  Call(s, [this, changed](Script&) { *changed = {FileBytes(Path("t.dbf")), FileBytes(Path("t.cdx"))}; });
  Press(s, "Ctrl+Z");
  const int refused = Look(s);
  auto untouched = std::make_shared<bool>(false);
  Call(s, [this, changed, untouched](Script&) {
    *untouched = *changed == std::pair{FileBytes(Path("t.dbf")), FileBytes(Path("t.cdx"))};
  });
  Press(s, "Enter");
  accept(1);
  Press(s, "Ctrl+Z");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "Index t.cdx, tag ONCE (DAY)")) << ScreenText(Shot(s, refused));
  EXPECT_NE(changed->first, table) << "the edit was made";
  EXPECT_TRUE(*untouched) << "the refused undo wrote nothing";
  EXPECT_EQ(FileBytes(Path("t.dbf")), table) << "the undo, accepted, took the edit back";
  EXPECT_EQ(FileBytes(Path("t.cdx")), index);
}
#endif

// A run that stopped after a replace over NAME left the table, its index
// with the replaced names' keys and its journal; the next run rolls the
// replace back or keeps it, as the user answers, and the index follows the
// records either way.
TEST_F(IndexScreen, TheIndexFollowsTheRecoveryOfARunThatStopped) {
  const char* const left[] = {"t.dbf", "t.cdx", "t.dbf.~tab-journal"};
  for (const bool rollBack : {true, false}) {
    SCOPED_TRACE(rollBack ? "rolled back" : "kept");
    Start();
    PutTable();
    Build("t.cdx", kIndexCdx, &kName, 1);
    const Bytes table = FileBytes(Path("t.dbf"));
    Press(s, "Ctrl+F7");
    Type(s, "a");
    Press(s, "Tab");
    Type(s, "Q");
    Press(s, "Enter Enter");
    auto stopped = std::make_shared<std::vector<Bytes>>();
    Call(s, [this, stopped, &left](Script&) {
      for (const char* name : left) stopped->push_back(FileBytes(Path(name)));
    });
    Run("/E t.dbf");
    ASSERT_EQ(stopped->size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      std::ofstream(Path(left[i]), std::ios::binary)
          .write(reinterpret_cast<const char*>((*stopped)[i].data()), static_cast<std::streamsize>((*stopped)[i].size()));

    Start();
    Press(s, rollBack ? "Enter" : "Right Enter");
    const int answered = Look(s);
    Press(s, "Enter");
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, answered), rollBack ? "was rolled back" : "was kept")) << ScreenText(Shot(s, answered));
    ExpectCurrent("t.cdx", kIndexCdx, kName);
    if (rollBack) EXPECT_EQ(FileBytes(Path("t.dbf")), table);
    else EXPECT_NE(FileBytes(Path("t.dbf")), table);
  }
}

TEST_F(IndexScreen, TheIndexListShowsTagsAndKeepsAFileFoundBesideTheTable) {
  PutTable();
  Build("t.cdx", kIndexCdx, kTags, 2);
  Build("name.ntx", kIndexNtx, &kName, 1);
  const Bytes found = FileBytes(Path("name.ntx"));
  Press(s, "F2 Tab Enter");
  const int listed = Look(s);
  Press(s, "End Up Enter");  // the line of name.ntx
  const int kept = Look(s);
  Press(s, "Esc Enter Ctrl+Y");
  Type(s, "Aaron");
  Press(s, "Enter");
  Run("/E t.dbf");
  const ScriptScreen& l = Shot(s, listed);
  EXPECT_TRUE(HasText(l, "t.cdx        structural, kept current")) << ScreenText(l);
  EXPECT_TRUE(HasText(l, "DOWN       key DAY, descending, MACHINE, 60 keys"));
  EXPECT_TRUE(HasText(l, "name.ntx     found beside the table, not kept current"));
  EXPECT_TRUE(HasText(Shot(s, kept), "name.ntx     found beside the table, kept current")) << ScreenText(Shot(s, kept));
  EXPECT_NE(FileBytes(Path("name.ntx")), found);
  ExpectCurrent("name.ntx", kIndexNtx, kName);
  ExpectCurrent("t.cdx", kIndexCdx, kName);
}

// A table whose name holds a character outside the screen's code page
// (the run names its file by escaped bytes): its index files are listed,
// and named in a refusal, as the title shows the table's name, the
// character as '?'.
#if !defined(_WIN32)
TEST_F(IndexScreen, IndexFileNamesAreShownAsTheTableNameIs) {
  PutTable();
  Build("t.cdx", kIndexCdx, kWithUnique, 2);
  std::filesystem::rename(Path("t.dbf"), Path("\xE6\x97\xA5.dbf"));
  std::filesystem::rename(Path("t.cdx"), Path("\xE6\x97\xA5.cdx"));
  Press(s, "F2 Tab Enter");
  const int listed = Look(s);
  Run("/E \xE6\x97\xA5.dbf");
  EXPECT_TRUE(HasText(Shot(s, listed), "?.cdx        structural")) << ScreenText(Shot(s, listed));
  Start();
  Press(s, "Enter");
  const int refused = Look(s);
  Run("/E \xE6\x97\xA5.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "Index ?.cdx, tag ONCE")) << ScreenText(Shot(s, refused));
}
#endif

TEST_F(IndexScreen, TheRebuildWritesTheKeptFilesFromTheRecords) {
  PutTable();
  Build("t.cdx", kIndexCdx, &kName, 1);
  // Another program changed a name behind the index's back.
  Bytes bytes = FileBytes(Path("t.dbf"));
  const size_t first = bytes[8] | bytes[9] << 8;
  std::copy_n("Zyx", 3, bytes.begin() + static_cast<long>(first) + 1);
  std::ofstream(Path("t.dbf"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  // While another program holds a record's lock the rebuild, which holds
  // the whole table's locks, is refused and writes nothing.
  const Bytes stale = FileBytes(Path("t.cdx"));
  {
    OtherProgram other(Path("t.dbf"));
    ASSERT_TRUE(PlatFileLock(other.file, OtherProgram::RecordLockAt(1, 3, 0, 0), 1));
    Press(s, "Alt+Shift+F2 Enter");
    const int refused = Look(s);
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, refused), "Another program holds a lock in the table")) << ScreenText(Shot(s, refused));
    EXPECT_EQ(FileBytes(Path("t.cdx")), stale);
  }
  Start();
  Press(s, "Alt+Shift+F2 Enter");
  const int report = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), "Index files rebuilt: 1")) << ScreenText(Shot(s, report));
  ExpectCurrent("t.cdx", kIndexCdx, kName);
}

// Another program writes the index again and puts it in the place of the
// open one (a rename): the next change goes to the new file.
#if !defined(_WIN32)
TEST_F(IndexScreen, AnIndexAnotherProgramReplacedIsFollowed) {
  PutTable();
  Build("t.cdx", kIndexCdx, &kName, 1);
  Call(s, [this](Script&) {
    Build("other.cdx", kIndexCdx, &kName, 1);
    std::filesystem::rename(Path("other.cdx"), Path("t.cdx"));
  });
  Press(s, "Enter Ctrl+Y");
  Type(s, "Aaron");
  Press(s, "Enter");
  Run("/E t.dbf");
  ExpectCurrent("t.cdx", kIndexCdx, kName);
}
#endif

}  // namespace
