// Del, Ctrl+D and Ctrl+I on the deletion flags, Ctrl+C to the clipboard and
// the header editor of Shift+F2, as a user meets them.
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

// A table of four records: NAME C 12, QTY N 6 (right-aligned), NOTE V 8
// nullable (null in record 2). Record 3 is deleted, record 4's flag byte is
// neither '*' nor ' '.
TableSpec FlagTable() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 6}, {"NOTE", 'V', 8, 0, 0x02}, NullFlagsSpec(1)};
  const char* names[] = {"One", "Two", "Three", "Four"};
  for (int i = 0; i < 4; ++i) {
    RecordBytes r;
    r.CText(std::string("  ") + names[i] + "  ", 12).Text("    " + std::to_string(10 + i), 6)
        .Text("note", 7).Raw({4}).Raw({static_cast<uint8_t>(0x01 | (i == 1 ? 0x02 : 0))});
    Bytes bytes = r;
    if (i == 2) bytes[0] = '*';
    if (i == 3) bytes[0] = 'X';
    spec.records.push_back(bytes);
  }
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  return spec;
}

// The deletion flags of the four records as they are in the file.
std::string Flags(const std::string& file, const TableSpec& spec) {
  std::string flags;
  for (size_t n = 0; n < spec.records.size(); ++n)
    flags += file[ComputedHeaderLength(spec) + n * ComputedRecordLength(spec)];
  return flags;
}

using DeletionFlags = ScreenTest;

TEST_F(DeletionFlags, DelSwitchesTheFlagAndShowsIt) {
  const TableSpec spec = FlagTable();
  struct Case { const char* keys; const char* flags; } cases[] = {
      {"Del", "* *X"},
      {"Del Del", "  *X"},              // the first flag back
      {"Down Down Del", "   X"},
      {"Down Down Down Del", "  **"},   // neither '*' nor ' ': counts as live
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Put("t.dbf", spec);
    Start();
    Press(s, c.keys);
    const int after = Look(s);
    Run("/E t.dbf");
    EXPECT_EQ(Flags(ReadFolderFile(s, "t.dbf"), spec), c.flags);
    // The flag column of the cursor row shows the written flag.
    const std::string flags = c.flags;
    const int row = CursorRowOf(Shot(s, after));
    ASSERT_GE(row, 0);
    const char shown = GridLine(Shot(s, after), row)[0];
    EXPECT_EQ(shown == '*', flags[row] == '*') << ScreenText(Shot(s, after));
  }
}

// The grid shows a flag byte that is neither '*' nor ' ' as a blank; an edit
// of that record writes the byte as stored, not as shown.
TEST_F(DeletionFlags, EditingKeepsAnUnusualFlagByte) {
  const TableSpec spec = FlagTable();
  Put("t.dbf", spec);
  Press(s, "Down Down Down Enter Enter F4 Enter");
  Run("/E t.dbf");
  EXPECT_EQ(Flags(ReadFolderFile(s, "t.dbf"), spec), "  *X");
}

TEST_F(DeletionFlags, CtrlDAndCtrlIGiveTheMarkedRecordsTheirFlag) {
  const TableSpec spec = FlagTable();
  struct Case { const char* keys; const char* flags; } cases[] = {
      {"Space Space Space Ctrl+D", "***X"},   // records 1, 2, 3 marked, 3 already deleted
      {"Space Down Space Ctrl+I", "   X"},    // records 1 and 3 restored
      {"Gray+ Ctrl+I", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Put("t.dbf", spec);
    Start();
    Press(s, c.keys);
    Run("/E t.dbf");
    EXPECT_EQ(Flags(ReadFolderFile(s, "t.dbf"), spec), c.flags);
  }
}

TEST_F(DeletionFlags, ReadOnlyAndUnmarkedTablesAreRefused) {
  Put("t.dbf", FlagTable());
  const std::string before = ReadFolderFile(s, "t.dbf");
  Press(s, "Del");
  const int readOnly = Look(s);
  Press(s, "Esc");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, readOnly), "The table is open for reading only"));
  Start();
  Press(s, "Ctrl+D");
  const int none = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, none), "No record is marked"));
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), before);
}

using Clipboard = ScreenTest;

TEST_F(Clipboard, CopiesTheTrimmedTextOrNull) {
  Put("t.dbf", FlagTable());
  struct Case { const char* keys; const char* text; } cases[] = {
      {"Ctrl+C", "One"},                     // blanks at both ends removed
      {"Right Ctrl+Ins", "10"},              // a number right-aligned in its width
      {"Right Right Ctrl+C", "note"},        // V: the used bytes only
      {"Down Right Right Ctrl+C", "Null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start();
    Press(s, c.keys);
    Run("t.dbf");
    EXPECT_EQ(s.clipboard, c.text);
  }
}

using HeaderEditor = ScreenTest;

// The version line (two hexadecimal digits) is focused first, the date line
// comes next and the flags line last; Home puts the cursor at the start. A
// line that does not read is said, and the dialog comes back with it: the
// header keeps its bytes when the dialog is then left.
TEST_F(HeaderEditor, ReadsOnlyValidChangedBytes) {
  struct Case {
    const char* version;
    const char* date;
    const char* flags;
    uint8_t expected[4];  // version, year byte, month, day
    uint8_t tableFlags;
    const char* notice;   // null: none
  } cases[] = {
      {"8B", nullptr, nullptr, {0x8B, 124, 1, 31}, 0x00, nullptr},
      {"ZZ", nullptr, nullptr, {0x30, 124, 1, 31}, 0x00, "Not two hexadecimal digits"},
      {nullptr, "31122099", nullptr, {0x30, 199, 12, 31}, 0x00, nullptr},
      {nullptr, "15071899", nullptr, {0x30, 124, 1, 31}, 0x00, "Not a valid date"},  // before 1900
      {nullptr, "01011900", nullptr, {0x30, 0, 1, 1}, 0x00, nullptr},      // the first year the byte holds
      {nullptr, "31122155", nullptr, {0x30, 255, 12, 31}, 0x00, nullptr},  // the last one
      {nullptr, "01012156", nullptr, {0x30, 124, 1, 31}, 0x00, "Not a valid date"},  // past the year byte
      {nullptr, "31022027", nullptr, {0x30, 124, 1, 31}, 0x00, "Not a valid date"},
      {nullptr, "00001999", nullptr, {0x30, 124, 1, 31}, 0x00, "Not a valid date"},
      {nullptr, nullptr, "0A", {0x30, 124, 1, 31}, 0x0A, nullptr},
      {nullptr, nullptr, "G1", {0x30, 124, 1, 31}, 0x00, "Not two hexadecimal digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version ? c.version : "") + (c.date ? c.date : "") + (c.flags ? c.flags : ""));
    TableSpec spec = FlagTable();
    Put("t.dbf", spec);
    Start();
    Press(s, "Shift+F2");
    if (c.version) Type(s, c.version);
    Press(s, "Down");
    if (c.date) Type(s, c.date);
    Press(s, "Down");
    if (c.flags) Type(s, c.flags);
    Press(s, "Enter");
    const int after = Look(s);
    Press(s, "Enter");
    const int again = Look(s);
    Press(s, "Esc");
    Run("/E t.dbf");
    const std::string file = ReadFolderFile(s, "t.dbf");
    EXPECT_EQ(static_cast<uint8_t>(file[0]), c.expected[0]);
    EXPECT_EQ(static_cast<uint8_t>(file[1]), c.expected[1]);
    EXPECT_EQ(static_cast<uint8_t>(file[2]), c.expected[2]);
    EXPECT_EQ(static_cast<uint8_t>(file[3]), c.expected[3]);
    EXPECT_EQ(static_cast<uint8_t>(file[28]), c.tableFlags);
    if (c.notice) {
      EXPECT_TRUE(HasText(Shot(s, after), c.notice)) << ScreenText(Shot(s, after));
      EXPECT_TRUE(HasText(Shot(s, again), "[ Save ]")) << "the dialog again: " << ScreenText(Shot(s, again));
    }
  }
}

// A version byte without a memo file on a table with memo fields is stored
// only when the user says so after the warning.
TEST_F(HeaderEditor, AVersionThatHidesTheMemosAsksFirst) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
  spec.records = {RecordBytes().CText("x", 8).I32(0)};
  for (const bool store : {false, true}) {
    SCOPED_TRACE(store ? "stored" : "kept");
    Put("t.dbf", spec);
    Start();
    Press(s, "Shift+F2");
    Type(s, "03");
    Press(s, "Enter");
    const int warning = Look(s);
    Press(s, store ? "Enter" : "Right Enter");
    Press(s, "Esc");
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, warning), "Version 03 has no memo file")) << ScreenText(Shot(s, warning));
    EXPECT_EQ(static_cast<uint8_t>(ReadFolderFile(s, "t.dbf")[0]), store ? 0x03 : 0x30);
  }
}

TEST_F(HeaderEditor, ShowsTheHeaderAndAnEmptiedVersionKeepsItsByte) {
  Put("t.dbf", FlagTable());
  const std::string before = ReadFolderFile(s, "t.dbf");
  Press(s, "Shift+F2");
  const int dialog = Look(s);
  Press(s, "Del Del Enter");
  Run("/E t.dbf");
  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "30")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, "31/01/2024")) << ScreenText(d);
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), before);
}

// A standard B of length 8 is a block number in a dBase table and a double
// in a Visual FoxPro one: a new version byte makes the grid read it anew,
// before the table is opened again.
TEST_F(HeaderEditor, ANewVersionByteChangesHowTheFieldsRead) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 6}, {"RATE", 'B', 8}};
  spec.records = {RecordBytes().Text("x", 6).F64(0.5)};
  Put("t.dbf", spec);
  const int before = Look(s);
  Press(s, "Shift+F2");
  Type(s, "30");
  Press(s, "Enter");
  const int after = Look(s);
  Run("/E /S t.dbf");
  EXPECT_EQ(GridLine(Shot(s, before), 0).find("0.5"), std::string::npos) << GridLine(Shot(s, before), 0);
  EXPECT_NE(GridLine(Shot(s, after), 0).find("0.5"), std::string::npos) << GridLine(Shot(s, after), 0);
}

}  // namespace
