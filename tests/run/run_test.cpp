// A run from start to close as the user meets it: the switches of the
// command line, the start from the plug-ins menu, tables that cannot be
// opened, empty tables, read-only tables, and the settings a first run
// writes. Files are compared afterwards: a run that only looks writes nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/checked_io.h"
#include "other_program.h"
#include "platform/platform.h"
#include "run/settings.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char kReadOnlyText[] = "The table is open for reading only";
const char kDamaged[] = "Cannot read or write a record, or the table is damaged";

struct BadCase {
  const char* file;
  const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.file; }

class BadTables : public ScreenTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadTables, ErrorBoxNamesThePathAndTheRunEnds) {
  const BadCase& c = GetParam();
  const std::string source = std::string(TABULOR_EXAMPLES_DIR) + "/bad/" + c.file;
  if (std::filesystem::exists(source)) std::filesystem::copy_file(source, Path(c.file));
  const std::string before = FileBytes(Path(c.file));
  const int box = Look(s);
  const int result = RunCommandLine(s, std::string("/E ") + c.file);
  const ScriptScreen& screen = Shot(s, box);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(HasText(screen, "Tabulor")) << ScreenText(screen);
  EXPECT_TRUE(HasText(screen, c.file));
  EXPECT_TRUE(HasText(screen, c.message)) << ScreenText(screen);
  EXPECT_TRUE(HasText(screen, "OK"));
  EXPECT_FALSE(HasText(screen, "1Help")) << "no browse screen behind the box";
  EXPECT_EQ(FileBytes(Path(c.file)), before);
}

INSTANTIATE_TEST_SUITE_P(Examples, BadTables, ::testing::Values(
    BadCase{"cut_header.dbf", kDamaged},
    BadCase{"fields_past_record.dbf", "do not add up to the record length in either table"},
    BadCase{"no_terminator.dbf", kDamaged},
    BadCase{"record_length_0.dbf", kDamaged},
    BadCase{"missing.dbf", "The table file does not exist"}));

TEST_F(ScreenTest, ErrorBoxShortensAPathTooLongForIt) {
  const std::string name = "start" + std::string(150, 'x') + "end.dbf";
  const int box = Look(s);
  Run(name);
  const ScriptScreen& screen = Shot(s, box);
  EXPECT_TRUE(HasText(screen, "startxxx")) << ScreenText(screen);
  EXPECT_TRUE(HasText(screen, "...xxx"));
  EXPECT_TRUE(HasText(screen, "xxxend.dbf"));
  EXPECT_TRUE(HasText(screen, "The table file does not exist"));
}

TEST_F(ScreenTest, EmptyTableShowsItsInformationAndAddsARecordOnRequest) {
  TableSpec spec = PeopleTable(0);
  Put("e.dbf", spec);
  const int dialog = Look(s);
  Press(s, "Tab Enter");
  const int grid = Look(s);
  Run("/N /E e.dbf");
  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "The table has no records")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, "Add a record"));
  EXPECT_TRUE(HasText(d, "NAME        C  12.0  Character"));
  EXPECT_TRUE(HasText(d, "dBase III+"));
  const ScriptScreen& g = Shot(s, grid);
  EXPECT_EQ(CursorRecordOf(g), 1) << ScreenText(g);
  EXPECT_NE(TitleLine(g).find("1/1"), std::string::npos);
  EXPECT_EQ(FilledRows(g), 1);
  // The new record is in the file: the header says 1 record.
  const std::string bytes = FileBytes(Path("e.dbf"));
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 1);
}

// The first record of a table another program made empty (dBase III,
// NAME C(10), N N(4,1)) is blank, not NUL bytes: the live flag, blanks in
// both fields, the end byte after it; a name typed in place then changes
// nothing but the name.
TEST_F(ScreenTest, TheFirstRecordOfAnEmptyTableIsBlank) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"N", 'N', 4, 1}};
  Put("e.dbf", spec);
  Press(s, "Tab Enter");
  const int added = Look(s);
  Press(s, "Enter");
  Type(s, "Zed");
  Press(s, "Enter");
  Run("/E e.dbf");
  EXPECT_NE(TitleLine(Shot(s, added)).find("1/1"), std::string::npos) << ScreenText(Shot(s, added));
  const std::string bytes = FileBytes(Path("e.dbf"));
  const size_t header = 32 + 2 * 32 + 1;
  ASSERT_EQ(bytes.size(), header + 15 + 1);
  EXPECT_EQ(bytes.substr(header), std::string(" Zed       ") + std::string(4, ' ') + "\x1A");
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 1);
}

// Another program changes a value while the table is shown, the count as it
// was: the next key, a move inside the window too, shows it.
TEST_F(ScreenTest, AnotherProgramsValueShowsAtTheNextMoveInsideTheWindow) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}};
  for (const char* name : {"first", "second", "third"}) spec.records.push_back(RecordBytes().Text(name, 10));
  Put("t.dbf", spec);
  Call(s, [this](Script&) {
    OtherProgram other(Path("t.dbf"));
    ASSERT_TRUE(WriteAllAt(other.file, 32 + 32 + 1 + 11 + 1, "CHANGED   ", 10));  // record 2's NAME
  });
  Press(s, "Down");
  const int moved = Look(s);
  Run("t.dbf");
  EXPECT_NE(GridLine(Shot(s, moved), 1).find("CHANGED"), std::string::npos) << ScreenText(Shot(s, moved));
  EXPECT_EQ(CursorRecordOf(Shot(s, moved)), 2);
}

TEST_F(ScreenTest, EmptyTableOpenedReadOnlyOffersNoRecordAndEnds) {
  Put("e.dbf", PeopleTable(0));
  const std::string before = FileBytes(Path("e.dbf"));
  const int dialog = Look(s);
  Press(s, "Tab Enter");
  const int after = Look(s);
  Run("e.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "The table has no records")) << ScreenText(Shot(s, dialog));
  EXPECT_FALSE(HasText(Shot(s, dialog), "Add a record"));
  EXPECT_FALSE(HasText(Shot(s, after), "1Help")) << ScreenText(Shot(s, after));
  EXPECT_EQ(FileBytes(Path("e.dbf")), before);
}

TEST_F(ScreenTest, EmptyTableLeftWithEscEndsTheRun) {
  Put("e.dbf", PeopleTable(0));
  const std::string before = FileBytes(Path("e.dbf"));
  Press(s, "Esc");
  const int after = Look(s);
  Run("/E e.dbf");
  EXPECT_FALSE(HasText(Shot(s, after), "1Help"));
  EXPECT_EQ(FileBytes(Path("e.dbf")), before);
}

// Keys of commands that change the table, on a table opened without /E.
class ReadOnlyKeys : public ScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadOnlyKeys, AnswerTheReadOnlyError) {
  Put("t.dbf", PeopleTable(5));
  const std::string before = FileBytes(Path("t.dbf"));
  Press(s, "Space");  // a mark, so that Ctrl+D and Ctrl+I reach the check
  Press(s, GetParam());
  const int box = Look(s);
  Press(s, "Esc");
  const int back = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), kReadOnlyText)) << ScreenText(Shot(s, box));
  EXPECT_TRUE(HasText(Shot(s, box), "Error"));
  EXPECT_TRUE(HasText(Shot(s, back), "1Help")) << "the browse screen stays";
  EXPECT_EQ(FileBytes(Path("t.dbf")), before);
}

INSTANTIATE_TEST_SUITE_P(Writing, ReadOnlyKeys,
                         ::testing::Values("Del", "Ctrl+D", "Ctrl+I", "Ctrl+F2", "Shift+F2", "Ctrl+F7", "Shift+F9"));

// Every key that would write answers at once on a read-only table, F4
// before anything is typed that could not be saved.
TEST_F(ScreenTest, EnterCtrlDelAndF4AnswerAtOnceOnAReadOnlyTable) {
  Put("t.dbf", PeopleTable(5));
  const std::string before = ReadFolderFile(s, "t.dbf");
  int boxes[3];
  int i = 0;
  for (const char* key : {"Enter", "Ctrl+Del", "F4"}) {
    Press(s, key);
    boxes[i++] = Look(s);
    Press(s, "Enter");
  }
  Run("t.dbf");
  for (int box : boxes) EXPECT_TRUE(HasText(Shot(s, box), kReadOnlyText)) << ScreenText(Shot(s, box));
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), before);
}

TEST_F(ScreenTest, MarksCommandsWithoutMarksAnswerNoneMarked) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "Ctrl+D");
  const int box = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), "No record is marked")) << ScreenText(Shot(s, box));
}

TEST_F(ScreenTest, WritableTableTakesWritingKeysWithoutError) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "Del Shift+F2 Ctrl+F2 Esc Ctrl+F7 Shift+F9 Esc Space Ctrl+D");
  const int shot = Look(s);
  Run("/E t.dbf");
  EXPECT_FALSE(HasText(Shot(s, shot), kReadOnlyText)) << ScreenText(Shot(s, shot));
  EXPECT_TRUE(HasText(Shot(s, shot), "1Help"));
}

TEST_F(ScreenTest, TableHeldForWritingElsewhereOpensReadOnlyEvenWithE) {
  Put("t.dbf", PeopleTable(5));
  // Another holder writes the file and shares it for reading only.
  const PlatFile holder = PlatFileOpen(Path("t.dbf").c_str(), kFileRead | kFileWrite | kShareRead);
  ASSERT_NE(holder, kNoFile);
  const int notice = Look(s);
  Press(s, "Enter Down Del");
  const int box = Look(s);
  Run("/E t.dbf");
  PlatFileClose(holder);
  // The user is told at once why, and the title keeps saying it.
  EXPECT_TRUE(HasText(Shot(s, notice), "Another program holds the table and lets no other program write it"))
      << ScreenText(Shot(s, notice));
  EXPECT_TRUE(HasText(Shot(s, box), kReadOnlyText)) << ScreenText(Shot(s, box));
  EXPECT_TRUE(HasText(Shot(s, box), "Name 2")) << "the table is browsable";
  EXPECT_NE(TitleLine(Shot(s, box)).find("t.dbf R/O"), std::string::npos) << TitleLine(Shot(s, box));
}

TEST_F(ScreenTest, PluginsMenuOpensForWritingWithTheStoredCodePage) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "Del");
  const int shot = Look(s);
  RunPluginsMenu(s, "t.dbf");
  const ScriptScreen& screen = Shot(s, shot);
  EXPECT_TRUE(HasText(screen, "1Help")) << ScreenText(screen);
  EXPECT_FALSE(HasText(screen, kReadOnlyText));
  EXPECT_EQ(TitleLine(screen).substr(7, 3), "Dos") << "a first run from the menu stores CodeDefault 0";
}

// The values of the settings key after a run.
uint32_t StoredDword(const Script& s, const char* name) {
  ScriptRegistryBegin(s);
  uint32_t value = 0xFFFFFFFF, type = 0, size = sizeof value;
  if (PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr)) {
    PlatRegQueryValue(key, name, &type, &value, &size);
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
  return value;
}

TEST_F(ScreenTest, FirstRunStoresTheSwitchesOfTheCommandLine) {
  Put("t.dbf", PeopleTable(5));
  const int shot = Look(s);
  Run("/N /M t.dbf");
  EXPECT_EQ(RowNumber(Shot(s, shot), 0), 1) << "record numbers shown";
  EXPECT_EQ(StoredDword(s, "ShowRecNum"), 1u);
  EXPECT_EQ(StoredDword(s, "ShowMemoFull"), 1u);
  EXPECT_EQ(StoredDword(s, "CodeDefault"), 1u);
  EXPECT_EQ(StoredDword(s, "AutoSave"), 0u);

  // A second run without /N takes the stored setting.
  Start();
  const int second = Look(s);
  Run("t.dbf");
  EXPECT_EQ(RowNumber(Shot(s, second), 0), 1) << ScreenText(Shot(s, second));
}

TEST_F(ScreenTest, StoredSettingShowsNoRecordNumbersUnlessNIsGiven) {
  Put("t.dbf", PeopleTable(5));
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr)) {
    const uint32_t off = 0;
    PlatRegSetValue(key, "ShowRecNum", kRegDword, &off, sizeof off);
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
  const int plain = Look(s);
  Run("t.dbf");
  const ScriptScreen first = Shot(s, plain);
  Start();
  const int numbered = Look(s);
  Run("/N t.dbf");
  EXPECT_EQ(GridLine(first, 0).substr(0, 6), " │Na") << ScreenText(first);
  EXPECT_EQ(RowNumber(Shot(s, numbered), 0), 1);
  EXPECT_EQ(StoredDword(s, "ShowRecNum"), 0u) << "/N is for one run";
}

}  // namespace

namespace {

// The files a killed pack, sorted export and memo edit leave: at the next
// start, those of processes that are gone are removed from the table's
// folder (and, where the host's temporary folder is $TMPDIR, from there),
// and only those.
TEST_F(ScreenTest, AStartRemovesTheLeftoversOfProcessesThatAreGone) {
  Put("t.dbf", PeopleTable(3));
  const std::string gone = ".~tab2000000001-", own = ".~tab" + std::to_string(PlatProcessId()) + "-";
  const std::vector<std::string> removed = {"t.dbf" + gone + "0", "out.dbf" + gone + "0", "out.dbf" + gone + "s0",
                                            "out.dbf" + gone + "s1"};
  const std::vector<std::string> kept = {"t.dbf" + own + "0", "t.dbf.~0", "notes.txt"};
  for (const auto& names : {removed, kept})
    for (const std::string& name : names) std::ofstream(Path(name)) << "left";
#if !defined(_WIN32)
  const std::filesystem::path temp = folder / "tmp";
  std::filesystem::create_directory(temp);
  std::ofstream(temp / ("memo" + gone + "0")) << "a memo's text";
  std::ofstream(temp / ("memo" + own + "0")) << "a memo being edited";
  const char* saved = std::getenv("TMPDIR");
  const std::string savedTemp = saved != nullptr ? saved : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
#endif
  Run("t.dbf");
#if !defined(_WIN32)
  if (savedTemp.empty()) ::unsetenv("TMPDIR");
  else ::setenv("TMPDIR", savedTemp.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(temp / ("memo" + gone + "0")));
  EXPECT_TRUE(std::filesystem::exists(temp / ("memo" + own + "0")));
#endif
  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
}

}  // namespace
