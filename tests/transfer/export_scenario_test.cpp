// The export as a user meets it, through the scripted host and the built
// module (natively and against the DLL under wine): F9, the dialog, the
// progress meter, the completion message, and the refusals.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_bytes.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

// From the name field: the format list's entry (0 .txt, 1 .htm, 2 .dbf,
// 3 .csv), then back to the name field.
void ChooseFormat(Script& s, int entry) {
  Press(s, "Tab Enter Home");
  for (int i = 0; i < entry; ++i) Press(s, "Down");
  Press(s, "Enter Shift+Tab");
}

// Replaces the name field's text.
void TypeName(Script& s, const std::string& name) {
  Press(s, "Ctrl+Y");
  Type(s, name);
}

class ExportScenario : public ScreenTest {};

TEST_F(ExportScenario, TheOpenTableUnderAnotherSpellingIsRefusedAndStaysAsItWas) {
  Put("t.dbf", PeopleTable(5));
  const std::string before = FileBytes(folder / "t.dbf");
  std::vector<std::string> spellings = {(folder / "sub" / ".." / "t").string(), (folder / "." / "t").string()};
  std::filesystem::create_directories(folder / "sub");
#ifndef _WIN32
  std::filesystem::create_symlink(folder / "t.dbf", folder / "link.dbf");
  spellings.push_back((folder / "link").string());
#endif
  for (const std::string& name : spellings) {
    Start();
    Press(s, "F9");
    TypeName(s, name);
    ChooseFormat(s, 2);
    Press(s, "Enter");
    const int refused = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, refused), "The export target is the open table itself"))
        << name << "\n" << ScreenText(Shot(s, refused));
    EXPECT_EQ(FileBytes(folder / "t.dbf"), before) << name;
  }
}

TEST_F(ExportScenario, SortedExportOfMarkedRecordsInBothDirections) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 8}, {"GRADE", 'N', 2}};
  const char* const rows[][2] = {{"r1", " 2"}, {"r2", " 1"}, {"r3", " 2"}, {"r4", " 3"}, {"r5", " 1"}, {"r6", " 2"}};
  for (const auto& r : rows) spec.records.push_back(RecordBytes().CText(r[0], 8).Text(r[1], 2));
  Put("t.dbf", spec);
  const struct { const char* order; std::string lines; } cases[] = {
      {"Home", "r2 1\r\nr5 1\r\nr1 2\r\nr3 2\r\nr6 2\r\n"},
      {"End", "r1 2\r\nr3 2\r\nr6 2\r\nr2 1\r\nr5 1\r\n"}};
  for (const auto& c : cases) {
    Start();
    Press(s, "Ins Ins Ins Down Ins Ins");  // all but record 4
    Press(s, "F9");
    TypeName(s, (folder / "sorted").string());
    Press(s, "Tab Tab Tab Tab Tab Space");  // no fixed width
    Press(s, "Tab Tab");                    // separator field
    Press(s, "Ctrl+Y");
    Type(s, " ");
    Press(s, "Tab Tab Tab Enter Home Down Down Enter");  // key 1: GRADE
    Press(s, "Tab Enter");
    Press(s, c.order);
    Press(s, "Enter Tab Tab Enter Home Down Enter");  // key 2: NAME, ascending
    Press(s, "Tab Tab Tab Tab Enter");                 // Enter in the sort buffer field
    const int done = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, done), "5 records exported")) << ScreenText(Shot(s, done));
    EXPECT_EQ(FileBytes(folder / "sorted.txt"), "NAME GRADE\r\n" + c.lines) << c.order;
  }
}

// Three keys, each with the order chosen for it in the dialog.
TEST_F(ExportScenario, EachOfThreeSortKeysTakesItsOwnOrder) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 4}, {"A", 'N', 1}, {"B", 'N', 1}, {"C", 'N', 1}};
  const char* const rows[][4] = {{"r1", "1", "1", "1"}, {"r2", "1", "1", "2"}, {"r3", "1", "2", "1"},
                                 {"r4", "2", "1", "1"}};
  for (const auto& r : rows) spec.records.push_back(RecordBytes().CText(r[0], 4).Text(r[1], 1).Text(r[2], 1).Text(r[3], 1));
  Put("t.dbf", spec);
  const struct { const char* orders[3]; const char* names; } cases[] = {
      {{"Home", "End", "Home"}, "r3 r1 r2 r4"},
      {{"End", "Home", "End"}, "r4 r2 r1 r3"},
      {{"Home", "Home", "End"}, "r2 r1 r3 r4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    Start();
    Press(s, "F9");
    TypeName(s, (folder / "keys").string());
    Press(s, "Tab Tab Tab Tab Tab Space");  // no fixed width
    Press(s, "Tab Tab Ctrl+Y");             // the separator field
    Type(s, " ");
    Press(s, "Tab Tab");
    for (int k = 0; k < 3; ++k) {  // key k + 1: A, B, C (list entries 2, 3, 4)
      Press(s, "Tab Enter Home");
      for (int down = 0; down < k + 2; ++down) Press(s, "Down");
      Press(s, "Enter Tab Enter");
      Press(s, c.orders[k]);
      Press(s, "Enter");
    }
    Press(s, "Tab Tab Enter");  // past the sort order list: Save
    const int done = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, done), "4 records exported")) << ScreenText(Shot(s, done));
    std::string names;
    const std::string file = FileBytes(folder / "keys.txt");
    for (size_t at = file.find("\r\n"); at != std::string::npos && at + 2 < file.size(); at = file.find("\r\n", at + 2)) {
      if (!names.empty()) names += ' ';
      names += file.substr(at + 2, 2);
    }
    EXPECT_EQ(names, c.names) << file;
  }
}

// Esc at a tenth of an export over an earlier file of the name: the box
// says how many records were written and asks whether the part is to
// replace the file; Enter (Discard, the default) leaves the earlier file
// byte for byte and no temporary file, "Keep the part" puts the records
// written in its place.
TEST_F(ExportScenario, EscAtATenthLeavesTheEarlierFileUnlessThePartIsKept) {
  Put("t.dbf", PeopleTable(20000));
  const std::string earlier = "an earlier export\r\n";
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "discarded");
    WriteFileBytes(folder / "part.txt", earlier);
    Start();
    Press(s, "F9");
    TypeName(s, (folder / "part").string());
    Press(s, "Enter");
    WaitPolls(s, 26);  // the export asks about 256 times
    Press(s, "Esc");
    const int box = Look(s);
    Press(s, keep ? "Tab Enter" : "Enter");
    const int after = Look(s);
    Run("t.dbf");
    const ScriptScreen& d = Shot(s, box);
    EXPECT_TRUE(HasText(d, "The export was stopped after")) << ScreenText(d);
    EXPECT_TRUE(HasText(d, "Keep the part written under this name?")) << ScreenText(d);
    EXPECT_TRUE(HasText(d, "part.txt")) << ScreenText(d);
    EXPECT_FALSE(HasText(Shot(s, after), "Keep the part")) << ScreenText(Shot(s, after));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
    const std::string file = FileBytes(folder / "part.txt");
    if (!keep) {
      EXPECT_EQ(file, earlier);
      continue;
    }
    size_t lines = 0;
    for (size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_TRUE(HasText(d, "after " + std::to_string(lines - 1) + " records")) << ScreenText(d);
#ifndef _WIN32
    // Natively the Esc comes after a tenth of the meter's questions.
    EXPECT_GT(lines, 1000u);
    EXPECT_LT(lines, 4000u);
#else
    EXPECT_LT(lines, 20001u);
#endif
  }
}

// With records marked the dialog says that only they are exported; the
// CSV format, chosen in the list, writes them to the name with .csv.
TEST_F(ExportScenario, TheDialogSaysWhenOnlyTheMarkedRecordsGoOut) {
  Put("t.dbf", PeopleTable(5));
  Press(s, "Space Down Space F9");
  TypeName(s, (folder / "marked").string());
  ChooseFormat(s, 3);
  const int dialog = Look(s);
  Press(s, "Enter");
  const int done = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, dialog), "Only the 2 marked records")) << ScreenText(Shot(s, dialog));
  EXPECT_TRUE(HasText(Shot(s, dialog), "UTF-8")) << "the CSV encoding list in the place of the charset";
  EXPECT_TRUE(HasText(Shot(s, done), "2 records exported")) << ScreenText(Shot(s, done));
  const std::string file = FileBytes(folder / "marked.csv");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3) << file;
}

// A DBF export into a folder that does not exist names the file it could
// not make, not the open table.
TEST_F(ExportScenario, AFileThatCannotBeMadeIsNamed) {
  Put("t.dbf", PeopleTable(3));
  Press(s, "F9");
  TypeName(s, (folder / "no such folder" / "out").string());
  ChooseFormat(s, 2);
  Press(s, "Enter");
  const int box = Look(s);
  Run("t.dbf");
  const ScriptScreen& b = Shot(s, box);
  EXPECT_TRUE(HasText(b, "Cannot open or create the file")) << ScreenText(b);
  EXPECT_TRUE(HasText(b, "out.dbf")) << ScreenText(b);
  const std::string below = ScreenText(b).substr(ScreenText(b).find('\n'));  // the title names the table
  EXPECT_EQ(below.find(" t.dbf"), std::string::npos) << ScreenText(b);
  EXPECT_EQ(below.find("/t.dbf"), std::string::npos) << ScreenText(b);
}

TEST_F(ExportScenario, TheFormatListSwitchesTheOptionRow) {
  Put("t.dbf", PeopleTable(3));
  Press(s, "F9");
  ChooseFormat(s, 2);
  const int dbf = Look(s);
  ChooseFormat(s, 0);
  const int text = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, dbf), "[ ] Version   03")) << ScreenText(Shot(s, dbf));
  EXPECT_TRUE(HasText(Shot(s, text), "[x] Separator \u2502")) << ScreenText(Shot(s, text));
}

TEST_F(ExportScenario, ANameLongerThanThePathRoomIsRefusedNotCut) {
  Put("t.dbf", PeopleTable(3));
  Press(s, "F9");
  TypeName(s, (folder / std::string(250, 'n')).string());
  Press(s, "Enter");
  const int refused = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "...")) << ScreenText(Shot(s, refused));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("nnnn"), std::string::npos) << entry.path();
}

// The order of text keys: by the bytes, or by the alphabet of the table's
// code page with letter case ignored (the table is shown in the tests' ANSI
// page 1252, where 0xC9 is É, which follows e); the choice is kept for the
// next dialog.
TEST_F(ExportScenario, TheAlphabetOrdersTextKeysAndIsKept) {
  TableSpec spec;
  spec.fields = {{"W", 'C', 10}};
  for (const char* w : {"zeta", "Alpha", "\xC9" "clair", "beta", "eclair"}) spec.records.push_back(RecordBytes().CText(w, 10));
  Put("t.dbf", spec);
  const struct { int entry; const char* order; const char* shown; } cases[] = {
      {0, "Alpha\r\nbeta\r\neclair\r\nzeta\r\n\xC9" "clair\r\n", "Bytes"},
      {1, "Alpha\r\nbeta\r\neclair\r\n\xC9" "clair\r\nzeta\r\n", "Alphabet"}};
  for (const auto& c : cases) {
    Start();
    Press(s, "F9");
    TypeName(s, (folder / "sorted").string());
    Press(s, "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter Home Down Enter");  // key 1: W
    Press(s, "Tab Tab Enter Home");  // one key row: its order, then the sort order
    for (int i = 0; i < c.entry; ++i) Press(s, "Down");
    Press(s, "Enter Tab Enter");  // Save
    Look(s);  // the meter drops the keys queued before this point
    Press(s, "Enter F9");
    const int again = Look(s);
    Run("t.dbf");
    std::string file = FileBytes(folder / "sorted.txt");
    file.erase(0, file.find("\r\n") + 2);  // the title line
    std::string trimmed;
    for (size_t at = 0; at < file.size();) {
      const size_t end = file.find("\r\n", at);
      std::string line = file.substr(at, end - at);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      trimmed += line + "\r\n";
      at = end + 2;
    }
    EXPECT_EQ(trimmed, c.order) << c.shown;
    EXPECT_TRUE(HasText(Shot(s, again), std::string("Sort order ") + c.shown)) << ScreenText(Shot(s, again));
  }
}

TEST_F(ExportScenario, StructureOnlyThenSaveWritesTheRecordsAgain) {
  Put("t.dbf", PeopleTable(4));
  Press(s, "F9");
  TypeName(s, (folder / "again").string());
  Press(s, "Shift+Tab Enter");  // the structure-only button
  const int first = Look(s);
  Press(s, "Enter F9 Enter");
  const int second = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, first), "0 records exported")) << ScreenText(Shot(s, first));
  EXPECT_TRUE(HasText(Shot(s, second), "4 records exported")) << ScreenText(Shot(s, second));
  const std::string file = FileBytes(folder / "again.txt");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5) << "titles and four records";
}

}  // namespace

// The DBF format's second check box: a table of this system's layout can be
// written in the standard layout; a standard table is standard already, so
// its box is checked and cannot be changed.
TEST_F(ExportScenario, TheStandardLayoutBoxOfTheDbfFormat) {
  Put("t.dbf", PeopleTable(3));
  TableSpec standard = PeopleTable(3);
  standard.standard = true;
  standard.version = 0x03;
  standard.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 5, 1}};
  standard.records = {RecordBytes().Text("one", 10).Text("  1.5", 5)};
  Put("s.dbf", standard);

  Press(s, "F9");
  TypeName(s, (folder / "std").string());
  ChooseFormat(s, 2);
  const int unchecked = Look(s);
  Press(s, "Tab Tab Tab Tab Space");
  const int checked = Look(s);
  Press(s, "Enter");
  Look(s);
  Press(s, "Enter");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, unchecked), "[ ] Standard layout")) << ScreenText(Shot(s, unchecked));
  EXPECT_TRUE(HasText(Shot(s, checked), "[x] Standard layout")) << ScreenText(Shot(s, checked));
  // NAME's descriptor: the standard length byte, no count bytes (12 - 2).
  const std::string bytes = FileBytes(folder / "std.dbf");
  ASSERT_GT(bytes.size(), 64u);
  EXPECT_EQ(bytes[0], '\x03') << "only C, N and D: dBase III";
  EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(bytes[32 + 16])), PeopleTable(3).fields[0].length - 2);

  Start();
  Press(s, "F9");
  ChooseFormat(s, 2);
  const int given = Look(s);
  Run("s.dbf");
  EXPECT_TRUE(HasText(Shot(s, given), "[x] Standard layout")) << ScreenText(Shot(s, given));
}
