// The field and record editors as a user meets them: Enter over a cell,
// Ctrl+Del, F4 with its pages, arrows, save and append, on a table holding
// every storage form. What a save writes is checked byte for byte against
// the table as it was: untouched lines never reach the file.
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/local_time.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

// A file as a run's first write leaves it besides the values: the date of
// the last update (bytes 1-3) is today's.
std::string Dated(std::string file) {
  PlatLocalTime today{};
  EXPECT_TRUE(LocalNow(&today));
  file[1] = static_cast<char>(today.year - 1900);
  file[2] = static_cast<char>(today.month);
  file[3] = static_cast<char>(today.day);
  return file;
}
// A table built in code as a run that wrote it leaves it: dated, and the end
// byte 0x1A after the last record when it appended.
std::string Written(const Bytes& bytes, bool appended = false) {
  std::string file(bytes.begin(), bytes.end());
  if (appended) file.push_back(0x1A);
  return Dated(file);
}

// The offsets where two files differ ("" when they are equal), for short
// failure messages.
std::string Differences(const std::string& a, const std::string& b) {
  std::string out;
  if (a.size() != b.size()) out += "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "; ";
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      out += std::to_string(i) + ": " + std::to_string(static_cast<uint8_t>(a[i])) + "/" +
             std::to_string(static_cast<uint8_t>(b[i])) + " ";
  return out;
}

// Field order of the table of every form; the record editor shows one line
// each, in this order, so Down n times reaches line n.
enum Line : int {
  kName, kQty, kBig, kRate, kBorn, kOk, kCode, kSeen, kPrice, kStamp, kStamp14, kNotes, kTag, kBin, kPic,
  kFlags, kLineCount,
};

// One record of every form. The bits of _NullFlags in field order: OK's null
// bit 0x01, TAG's length bit 0x02 (set) and null bit 0x04 (set when tagNull),
// BIN's length bit 0x08 (set).
RecordBytes EveryForm(const std::string& name, bool tagNull) {
  return RecordBytes()
      .CText(name, 12)                                   // NAME   C 12, count bytes
      .Text("    42", 6)                                 // QTY    N 6
      .I64(-1234567890123)                               // BIG    N 8, binary
      .Text("  -1.250", 8)                               // RATE   F 8.3
      .Text("20240131", 8)                               // BORN   D 8
      .Text("T", 1)                                      // OK     L 1 nullable
      .I32(-42)                                          // CODE   I 4
      .F64(1706745600.25)                                // SEEN   B 8, a fraction of a second
      .I64(123456)                                       // PRICE  Y 8: 12.3456
      .I32(2460341).I32(45296789)                        // STAMP  T 8: 2024-01-31 12:34:56.789
      .Text("19991231235958", 14)                        // STAMP14 T 14
      .I32(0)                                            // NOTES  M 4, no memo
      .Text("abc", 9).Raw({3})                           // TAG    V 10 nullable, 3 bytes used
      .Raw({0x01, 0x00, 0x02, 0x00, 0x00, 0x02})         // BIN    Q 6, 2 bytes used
      .Raw({0x00, 0x00, 0x01, 0x00})                     // PIC    G 4
      .Raw({static_cast<uint8_t>(0x02 | 0x08 | (tagNull ? 0x04 : 0))});  // _NullFlags
}

TableSpec EveryFormTable() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 6},         {"BIG", 'N', 8},          {"RATE", 'F', 8, 3},
                 {"BORN", 'D', 8},  {"OK", 'L', 1, 0, 0x02}, {"CODE", 'I', 4},         {"SEEN", 'B', 8},
                 {"PRICE", 'Y', 8}, {"STAMP", 'T', 8},       {"STAMP14", 'T', 14},     {"NOTES", 'M', 4},
                 {"TAG", 'V', 10, 0, 0x02}, {"BIN", 'Q', 6}, {"PIC", 'G', 4},          NullFlagsSpec(1)};
  spec.records = {EveryForm("Alpha", false), EveryForm("Beta", true), EveryForm("Gamma", false)};
  spec.tail = Bytes(264, 0);  // the 0x30 family's back-link area
  spec.tail[0] = 0x0D;
  return spec;
}

// Offsets of the fields of the table of every form inside a record.
uint32_t FieldOffset(const TableSpec& spec, int field) {
  uint32_t offset = 1;
  for (int i = 0; i < field; ++i) offset += spec.fields[i].length;
  return offset;
}

// The file with record n's field bytes (and, when given, its null-flags
// byte and deletion flag) replaced.
struct Change {
  int field;
  Bytes bytes;
};
std::string Changed(const TableSpec& spec, const std::string& file, int n, const std::vector<Change>& changes) {
  std::string out = file;
  const size_t record = ComputedHeaderLength(spec) + size_t{ComputedRecordLength(spec)} * (n - 1);
  for (const Change& c : changes) {
    const uint32_t at = c.field < 0 ? 0 : FieldOffset(spec, c.field);
    for (size_t i = 0; i < c.bytes.size(); ++i) out[record + at + i] = static_cast<char>(c.bytes[i]);
  }
  return Dated(out);
}

Bytes Le(uint64_t v, int width) {
  Bytes b;
  for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}
Bytes Text(const std::string& text, size_t length) {
  Bytes b(text.begin(), text.end());
  b.resize(length, ' ');
  return b;
}

class FieldEditing : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    spec = EveryFormTable();
    Put("t.dbf", spec);
    before = ReadFolderFile(s, "t.dbf");
  }
  // In the record editor of record `record`: down to line `line`, type.
  // Down passes over the lines that cannot be edited (the memo's).
  void EditLine(int record, int line, const std::string& typed) {
    for (int i = 1; i < record; ++i) Press(s, "Down");
    Press(s, "F4");
    for (int i = 0; i < line - (line > kNotes ? 1 : 0); ++i) Press(s, "Down");
    Type(s, typed);
  }
  std::string After() const { return ReadFolderFile(s, "t.dbf"); }
  TableSpec spec;
  std::string before;
};

TEST_F(FieldEditing, SavingAnUntouchedRecordLeavesTheFileByteForByte) {
  Press(s, "F4");
  const int page = Look(s);
  Press(s, "Enter");  // Save
  Press(s, "Down F4 Enter Down F4 Enter");
  Run("/E t.dbf");
  EXPECT_EQ(Differences(After(), before), "");
  const ScriptScreen& p = Shot(s, page);
  // Readable forms: currency with four decimals, dates through the masks, V
  // and Q their used bytes only.
  EXPECT_TRUE(HasText(p, "PRICE 12.3456")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "STAMP 31/01/2024-12:34:56")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "STAMP14 31/12/1999-23:59:58")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "BORN 31/01/2024")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "TAG abc ")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "[ Save ]") && HasText(p, "[ Append ]"));
  EXPECT_FALSE(HasText(p, "◄─") || HasText(p, "─►")) << "one page: no arrows";
}

// The sample tables as they are shipped: saving untouched records, and Enter
// twice over every column of a record, write the same bytes.
TEST_F(FieldEditing, SampleTablesSurviveUntouchedSaves) {
  for (const char* name : {"demo.dbf", "dbase3.dbf", "dbase4.dbf"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path sample = std::filesystem::path(TABULOR_EXAMPLES_DIR) / name;
    std::filesystem::copy_file(sample, Path(name), std::filesystem::copy_options::overwrite_existing);
    const std::string original = ReadFolderFile(s, name);
    Start();
    for (int record = 0; record < 4; ++record) Press(s, "F4 Enter Down");
    for (int column = 0; column < 20; ++column) Press(s, "Enter Enter Right");
    Run(std::string("/E ") + name);
    EXPECT_EQ(Differences(ReadFolderFile(s, name), original), "");
  }
}

TEST_F(FieldEditing, OneChangedLineChangesExactlyItsField) {
  struct Case {
    int record;
    Line line;
    const char* typed;
    std::vector<Change> changes;
  } cases[] = {
      {1, kName, "Zed", {{kName, Bytes{0, 3, 'Z', 'e', 'd', ' ', ' ', ' ', ' ', ' ', ' ', ' '}}}},
      // Numbers in the system's own layout: right-aligned with the field's
      // decimals, as in a standard table.
      {1, kQty, "7", {{kQty, Text("     7", 6)}}},
      {1, kRate, "1.5", {{kRate, Text("   1.500", 8)}}},
      // An emptied binary N of length 8 holds 0, never blanks read as a number.
      {1, kBig, " ", {{kBig, Le(0, 8)}}},
      {1, kBorn, "29022024", {{kBorn, Text("20240229", 8)}}},
      {1, kCode, "17", {{kCode, Le(17, 4)}}},
      {1, kPrice, "-1.5", {{kPrice, Le(static_cast<uint64_t>(-15000), 8)}}},
      {1, kStamp, "01022003040506", {{kStamp, Le(uint64_t{14706000} << 32 | 2452672, 8)}}},
      {1, kStamp14, "01022003040506", {{kStamp14, Text("20030201040506", 14)}}},
      // A null V field: the text stored, its length byte and bit set, its null bit cleared.
      {2, kTag, "xy", {{kTag, Bytes{'x', 'y', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 2}}, {kFlags, Bytes{0x0A}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Put("t.dbf", spec);
    Start();
    EditLine(c.record, c.line, c.typed);
    Press(s, "Enter");
    Run("/E t.dbf");
    EXPECT_EQ(Differences(After(), Changed(spec, before, c.record, c.changes)), "");
  }
}

TEST_F(FieldEditing, AnInvalidDateIsRefusedAndTheFieldKept) {
  EditLine(1, kBorn, "31042024");
  Press(s, "Enter");
  const int refusal = Look(s);
  Press(s, "Enter");
  const int again = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refusal), "Not a valid date or time")) << ScreenText(Shot(s, refusal));
  EXPECT_TRUE(HasText(Shot(s, refusal), "BORN"));
  EXPECT_TRUE(HasText(Shot(s, again), "BORN 31/04/2024")) << "back on the page, the typed line kept";
  EXPECT_EQ(Differences(After(), before), "");
}

// Back on the page after a refused line, the focus is on that line and on
// no other, wherever the user pressed Enter: what is typed next mends it.
TEST_F(FieldEditing, TheRefusedLineAloneHasTheFocusAfterwards) {
  for (const char* leave : {"Up", "Down", ""}) {  // from RATE before it, OK after it, or BORN itself
    SCOPED_TRACE(std::string("left by ") + leave);
    Put("t.dbf", spec);
    Start();
    EditLine(1, kBorn, "31042024");
    if (*leave) Press(s, leave);
    Press(s, "Enter");  // refused
    Press(s, "Enter");  // the notice closed
    Press(s, "Home");
    Type(s, "01");
    Press(s, "Enter");
    Run("/E t.dbf");
    EXPECT_EQ(Differences(After(), Changed(spec, before, 1, {{kBorn, Text("20240401", 8)}})), "");
  }
}

TEST_F(FieldEditing, InPlaceEscWritesNothingAndEnterStoresOnlyWhatChanged) {
  struct Case {
    const char* keys;
    std::vector<Change> changes;
  } cases[] = {
      {"Right Enter Esc", {}},
      {"Right Enter Enter", {}},                        // the same bytes: nothing to write
      {"Right Enter 9 Enter", {{kQty, Text("     9", 6)}}},
      {"Right Ctrl+Del", {}},                           // QTY has no null bit
      {"Right Right Right Right Right Ctrl+Del", {{kFlags, Bytes{0x0B}}}},  // OK becomes null
      {"Right Right Right Right Enter 01022003 Enter", {{kBorn, Text("20030201", 8)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Put("t.dbf", spec);
    Start();
    const std::string keys = c.keys;
    for (size_t at = 0; at < keys.size();) {
      size_t end = keys.find(' ', at);
      if (end == std::string::npos) end = keys.size();
      const std::string key = keys.substr(at, end - at);
      if (key[0] < '0' || key[0] > '9') Press(s, key);
      else Type(s, key);
      at = end + 1;
    }
    Run("/E t.dbf");
    // Nothing changed is nothing written, the date of the last update too.
    const std::string expected = c.changes.empty() ? before : Changed(spec, before, 1, c.changes);
    EXPECT_EQ(Differences(After(), expected), "");
  }
}

// A value the field cannot hold is refused in place with the reason, and
// nothing reaches the file.
TEST_F(FieldEditing, ValuesTheFieldCannotHoldAreRefusedWithTheReason) {
  struct Case {
    int column;  // Right presses from NAME
    const char* typed;
    const char* reason;
  } cases[] = {
      {kQty, "abc", "Not a number"},
      {kQty, "1234567", "Too large for the field"},
      {kRate, "1.2345", "More decimals than the field has"},
      {kBig, "99999999999999999999", "Too large for the field"},
      {kCode, "2147483648", "Too large for the field"},
      {kCode, "12.7", "More decimals than the field has"},
      {kCode, "7x", "Not a number"},
      {kPrice, "abc", "Not a number"},
      {kPrice, "12.34567", "More decimals than the field has"},
      {kPrice, "99999999999999999999", "Too large for the field"},
      {kSeen, "2023-02-31 10:00:00", "Not a valid date or time"},
      {kSeen, "2023-13-01 10:00:00", "Not a valid date or time"},
      {kSeen, "2023-01-01 25:61:00", "Not a valid date or time"},
      {kSeen, "abc", "Not a valid date or time"},
      {kBorn, "00001985", "Not a valid date or time"},    // 00/00/1985
      {kBorn, "00000000", "Not a valid date or time"},
      {kStamp14, "00000000000000", "Not a valid date or time"},
      {kOk, "x", "Not a logical value"},
      {kOk, "1", "Not a logical value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Put("t.dbf", spec);
    Start();
    for (int i = 0; i < c.column; ++i) Press(s, "Right");
    Press(s, "Enter");
    Type(s, c.typed);
    Press(s, "Enter");
    const int box = Look(s);
    Press(s, "Enter");
    Run("/E t.dbf");
    EXPECT_TRUE(HasText(Shot(s, box), c.reason)) << ScreenText(Shot(s, box));
    EXPECT_EQ(Differences(After(), before), "");
  }
}

// A logical value is stored upper-case; Ctrl+Del on a field that cannot be
// null says so at once.
TEST_F(FieldEditing, LogicalLettersAreStoredUpperCaseAndNullNeedsANullBit) {
  Press(s, "Right Right Right Right Right Enter");
  Type(s, "n");
  Press(s, "Enter Home Ctrl+Del");
  const int box = Look(s);
  Press(s, "Enter");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), "This field cannot be null")) << ScreenText(Shot(s, box));
  EXPECT_EQ(Differences(After(), Changed(spec, before, 1, {{kOk, Text("N", 1)}})), "");
}

// The date line takes digits only: letters typed into it are dropped at the
// key, the line keeps the date, and nothing is stored or cleared.
TEST_F(FieldEditing, LettersTypedIntoADateLineChangeNothing) {
  for (int i = 0; i < kBorn; ++i) Press(s, "Right");
  Press(s, "Enter");
  Type(s, "abc");
  const int line = Look(s);
  Press(s, "Enter");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, line), "31/01/2024")) << ScreenText(Shot(s, line));
  EXPECT_EQ(Differences(After(), before), "");
}

// A null field shows an empty line: its bytes hide no value to edit.
TEST_F(FieldEditing, ANullFieldShowsAnEmptyLine) {
  Press(s, "Down");  // record 2: TAG is null
  for (int i = 0; i < kTag; ++i) Press(s, "Right");
  Press(s, "Enter");
  const int inPlace = Look(s);
  Press(s, "Esc F4");
  const int editor = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  EXPECT_EQ(GridLine(Shot(s, inPlace), 1).find("abc"), std::string::npos) << ScreenText(Shot(s, inPlace));
  EXPECT_NE(GridLine(Shot(s, inPlace), 0).find("abc"), std::string::npos) << "a record whose TAG is not null";
  EXPECT_TRUE(HasText(Shot(s, editor), "TAG")) << ScreenText(Shot(s, editor));
  EXPECT_FALSE(HasText(Shot(s, editor), "TAG abc")) << ScreenText(Shot(s, editor));
}

// Esc in the record editor after typing asks first: Cancel goes back to the
// page with the typed text, Discard leaves with nothing written.
TEST_F(FieldEditing, EscAfterTypingAsksBeforeDroppingTheChanges) {
  EditLine(1, kQty, "9");
  Press(s, "Esc");
  const int question = Look(s);
  Press(s, "Right Enter");  // Cancel
  const int back = Look(s);
  Press(s, "Esc");
  Press(s, "Enter");        // Discard
  const int left = Look(s);
  Press(s, "F4 Esc");       // untouched: no question
  const int untouched = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, question), "Discard the changes")) << ScreenText(Shot(s, question));
  EXPECT_TRUE(HasText(Shot(s, back), "QTY 9")) << ScreenText(Shot(s, back));
  EXPECT_FALSE(HasText(Shot(s, left), "[ Save ]")) << ScreenText(Shot(s, left));
  EXPECT_FALSE(HasText(Shot(s, untouched), "Discard")) << ScreenText(Shot(s, untouched));
  EXPECT_EQ(Differences(After(), before), "");
}

TEST_F(FieldEditing, InPlaceDateLineShowsTheMaskAndNullShowsInTheGrid) {
  Press(s, "Right Right Right Right Enter");
  const int line = Look(s);
  Press(s, "Esc Right Ctrl+Del");
  const int grid = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, line), "31/01/2024")) << ScreenText(Shot(s, line));
  EXPECT_NE(GridLine(Shot(s, grid), 0).find("│Null"), std::string::npos) << ScreenText(Shot(s, grid));
}

TEST_F(FieldEditing, SavingOnAReadOnlyTableIsRefused) {
  Press(s, "F4");  // refused before anything is typed
  const int box = Look(s);
  Press(s, "Enter");
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, box), "The table is open for reading only")) << ScreenText(Shot(s, box));
  EXPECT_EQ(Differences(After(), before), "");
}

// A hidden column's field is blank in the appended record, and a record
// appended from a deleted one is live.
TEST_F(FieldEditing, AppendTakesOnlyTheShownValues) {
  spec.records[1] = Bytes(EveryForm("Beta", true).Deleted());
  Put("t.dbf", spec);
  before = ReadFolderFile(s, "t.dbf");
  Press(s, "Down Shift+Del F4");  // NAME hidden, record 2
  Press(s, "Shift+Tab Enter");     // from the first line back to Append
  const int appended = Look(s);
  Run("/E t.dbf");
  TableSpec grown = spec;
  Bytes record = EveryForm("", true);
  record[1] = record[2] = 0;  // NAME cleared: count 0, blanks
  // PIC cleared: the new record shares no general, picture or memo block
  // with the record it was copied from.
  std::fill_n(record.begin() + FieldOffset(spec, 14), 4, 0);
  grown.records.push_back(record);
  EXPECT_EQ(Differences(After(), Written(TableBytes(grown), true)), "");
  EXPECT_NE(TitleLine(Shot(s, appended)).find("/4"), std::string::npos) << TitleLine(Shot(s, appended));
}

// A dBase IV table whose B field is a block number of its memo file, shown
// as stored: NAME, BIN and QTY, one record.
TableSpec DbaseBlocks() {
  TableSpec spec;
  spec.version = 0x8B;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 8}, {"BIN", 'B', 10}, {"QTY", 'N', 4}};
  spec.records = {RecordBytes().Text("Alpha", 8).Text("         5", 10).Text("   3", 4)};
  return spec;
}

// A block reference is no number to type: its line is passed over, and the
// digits typed after Down reach the next line.
TEST_F(FieldEditing, ADbaseBlockReferenceLineIsNotEdited) {
  const TableSpec dbase = DbaseBlocks();
  Put("d.dbf", dbase);
  const std::string file = ReadFolderFile(s, "d.dbf");
  Press(s, "F4 Down");
  Type(s, "7");
  Press(s, "Enter");
  Run("/E /S d.dbf");
  const uint32_t record = ComputedHeaderLength(dbase);
  EXPECT_EQ(ReadFolderFile(s, "d.dbf").substr(record + 9, 10), "         5");
  EXPECT_EQ(ReadFolderFile(s, "d.dbf").substr(record + 19, 4), "   7");
  EXPECT_EQ(ReadFolderFile(s, "d.dbf").substr(0, record + 9), Dated(file).substr(0, record + 9));
}

// The appended copy gets the shown values but no block of the memo file: a
// dBase B reference is cleared like M, G and P.
TEST_F(FieldEditing, AppendSharesNoDbaseBlockReference) {
  TableSpec dbase = DbaseBlocks();
  Put("d.dbf", dbase);
  Press(s, "F4 Shift+Tab Enter");
  Run("/E /S d.dbf");
  dbase.records.push_back(RecordBytes().Text("Alpha", 8).Text("", 10).Text("   3", 4));
  EXPECT_EQ(Differences(ReadFolderFile(s, "d.dbf"), Written(TableBytes(dbase), true)), "");
}

// The appended record refers to no memo, general or picture block of the
// record it was copied from, in each layout and form of the reference:
// sharing a block, a later memo edit of one record would rewrite the other's
// memo in place.
TEST_F(FieldEditing, AppendClearsEveryMemoAndObjectReference) {
  const Bytes four = Bytes(4, 0), blanks4 = Text("", 4), blanks10 = Text("", 10);
  const struct {
    const char* what;
    uint8_t version;
    bool standard;
    uint16_t length;
    Bytes references[3];  // NOTES M, PIC G, IMG P of the record copied
    Bytes empty[3];       // the same in the appended record
  } cases[] = {
      {"this system's layout", 0x30, false, 4, {Le(9, 4), Le(10, 4), Le(11, 4)}, {four, four, blanks4}},
      {"standard, four bytes", 0x30, true, 4, {Le(9, 4), Le(10, 4), Le(11, 4)}, {four, four, four}},
      {"standard, ten digits", 0xF5, true, 10,
       {Text("         9", 10), Text("        10", 10), Text("        11", 10)}, {blanks10, blanks10, blanks10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec t;
    t.version = c.version;
    t.standard = c.standard;
    t.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', c.length}, {"PIC", 'G', c.length}, {"IMG", 'P', c.length}};
    const auto record = [&](const Bytes* references) {
      Bytes r = c.standard ? Bytes(RecordBytes().Text("One", 8)) : Bytes(RecordBytes().CText("One", 8));
      for (int i = 0; i < 3; ++i) r.insert(r.end(), references[i].begin(), references[i].end());
      return r;
    };
    t.records = {record(c.references)};
    Put("r.dbf", t);
    Start();
    Press(s, "F4 Shift+Tab Enter");  // from the first line back to Append
    Run(c.standard ? "/E /S r.dbf" : "/E r.dbf");
    t.records.push_back(record(c.empty));
    EXPECT_EQ(Differences(ReadFolderFile(s, "r.dbf"), Written(TableBytes(t), true)), "");
  }
}

// 40 columns on a 25-line console: 18 lines a page at most, three pages of
// 14, 13 and 13 lines; the arrows move between them.
TEST_F(FieldEditing, FortyColumnsMakeThreePagesWithArrows) {
  TableSpec wide;
  for (int i = 1; i <= 40; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", i);
    wide.fields.push_back({name, 'C', 4});
  }
  RecordBytes r;
  for (int i = 1; i <= 40; ++i) r.CText(std::to_string(i), 4);
  wide.records.push_back(r);
  Put("w.dbf", wide);
  Press(s, "F4");
  int pages[4];
  pages[0] = Look(s);
  // Under the last line, Tab goes round to the buttons: the arrows are found
  // by the mouse instead, where the screen shows them.
  s.recordWaits = true;
  Press(s, "Esc");
  Run("/E w.dbf");
  const ScriptScreen& first = Shot(s, pages[0]);
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenFind(first, "─►", &x, &y)) << ScreenText(first);
  EXPECT_FALSE(HasText(first, "◄─"));
  int sx = 0, sy = 0;
  ASSERT_TRUE(ScreenFind(first, "[ Save ]", &sx, &sy));
  EXPECT_TRUE(HasText(first, "F14 14") && !HasText(first, "F15 15")) << ScreenText(first);

  Start();
  Press(s, "F4");
  Click(s, x, y);
  pages[1] = Look(s);
  Run("/E w.dbf");
  const ScriptScreen& second = Shot(s, pages[1]);
  EXPECT_TRUE(HasText(second, "F15 15") && HasText(second, "F27 27") && !HasText(second, "F28 28")) << ScreenText(second);
  int bx = 0, by = 0, fx = 0, fy = 0;
  ASSERT_TRUE(ScreenFind(second, "◄─", &bx, &by) && ScreenFind(second, "─►", &fx, &fy)) << ScreenText(second);

  Start();
  Press(s, "F4");
  Click(s, x, y);
  Click(s, fx, fy);
  pages[2] = Look(s);
  Run("/E w.dbf");
  const ScriptScreen& third = Shot(s, pages[2]);
  EXPECT_TRUE(HasText(third, "F28 28") && HasText(third, "F40 40")) << ScreenText(third);
  EXPECT_TRUE(HasText(third, "◄─") && !HasText(third, "─►")) << ScreenText(third);

  // Typed values stay on their page while the user moves; all pages are
  // stored together.
  Start();
  Press(s, "F4");
  Type(s, "a");               // F01 on page 1
  Click(s, x, y);
  Type(s, "b");               // F15 on page 2
  Click(s, bx, by);
  pages[3] = Look(s);
  Click(s, sx + 2, sy);       // Save from page 1 (the focus is on its arrow)
  Run("/E w.dbf");
  EXPECT_TRUE(HasText(Shot(s, pages[3]), "F01 a ")) << ScreenText(Shot(s, pages[3]));
  TableSpec saved = wide;
  RecordBytes expected;
  for (int i = 1; i <= 40; ++i) expected.CText(i == 1 ? "a" : i == 15 ? "b" : std::to_string(i), 4);
  saved.records[0] = expected;
  EXPECT_EQ(Differences(ReadFolderFile(s, "w.dbf"), Written(TableBytes(saved))), "");
}

// A page holds exactly the lines the console has room for, seven rows less
// than its height, and the editor leaves the key bar in view: one column
// more than fit makes two pages.
TEST_F(FieldEditing, APageHoldsTheLinesTheConsoleHasRoomFor) {
  const struct { int height, columns; bool onePage; } cases[] = {
      {25, 18, true}, {25, 19, false}, {30, 23, true}, {30, 24, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns on " + std::to_string(c.height) + " rows");
    TableSpec t;
    RecordBytes r;
    for (int i = 1; i <= c.columns; ++i) {
      t.fields.push_back({(i < 10 ? "F0" : "F") + std::to_string(i), 'C', 4});
      r.CText(std::to_string(i), 4);
    }
    t.records.push_back(r);
    Put("w.dbf", t);
    Start(80, c.height);
    Press(s, "F4");
    const int page = Look(s);
    Press(s, "Esc");
    Run("/E w.dbf");
    const ScriptScreen& p = Shot(s, page);
    const std::string number = std::to_string(c.columns);
    std::string last = "F";
    last += number;
    last += ' ';
    last += number;
    EXPECT_EQ(HasText(p, last), c.onePage) << ScreenText(p);
    EXPECT_EQ(HasText(p, "─►"), !c.onePage) << ScreenText(p);
    EXPECT_NE(KeyBarLine(p).find("Quit"), std::string::npos) << ScreenText(p);
  }
}

// Titles longer than the console leaves for values narrow the value lines,
// never the labels; a console too narrow for the labels and one cell of
// value cuts the labels, and the editor stays on the screen.
TEST_F(FieldEditing, LongTitlesNarrowTheValues) {
  TableSpec t;
  t.fields = {{"LONGTEXT", 'C', 62}};
  t.records.push_back(RecordBytes().CText(std::string(60, 'x'), 62));
  Put("l.dbf", t);
  struct Case { int width; const char* label; size_t cells; } cases[] = {
      {60, "ABCDEFGHIJKLMNOPQRSTUVWXY x", 60 - 13 - 25},
      {30, "ABCDEFGHIJKLMNOPQR x", 3},  // labels cut to 30 - 13 - 1, then the buttons widen both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Start(c.width, 25);
    Press(s, "Shift+Enter");
    Type(s, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    Press(s, "Enter F4");
    const int page = Look(s);
    Run("/E l.dbf");
    const ScriptScreen& p = Shot(s, page);
    int x = 0, y = 0;
    ASSERT_TRUE(ScreenFind(p, c.label, &x, &y)) << ScreenText(p);
    const std::string row = ScreenLine(p, y);
    const size_t first = row.find('x');
    const size_t last = row.rfind('x');
    EXPECT_LE(last - first + 1, c.cells) << row;
    EXPECT_NE(row.find("║", last), std::string::npos) << "the box ends on the screen\n" << row;
  }
}

// On a console tall enough for 133 lines a page holds 124 at most, and the
// item numbers of every line stay right: a change on the last line of 130
// reaches the last field.
TEST_F(FieldEditing, PagesHoldAtMost124Lines) {
  TableSpec tall;
  RecordBytes r;
  for (int i = 1; i <= 130; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", i);
    tall.fields.push_back({name, 'C', 5});
    r.CText(std::to_string(i), 5);
  }
  tall.records.push_back(r);
  Put("t.dbf", tall);
  const std::string original = ReadFolderFile(s, "t.dbf");
  Start(80, 140);
  Press(s, "F4");
  const int page = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  const ScriptScreen& p = Shot(s, page);
  EXPECT_TRUE(HasText(p, "F065 65") && !HasText(p, "F066 66")) << "two pages of 65 lines";
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), original);

  // The last field's line is on page 2.
  int ax = 0, ay = 0, sx = 0, sy = 0;
  ASSERT_TRUE(ScreenFind(p, "─►", &ax, &ay));
  Start(80, 140);
  Press(s, "F4");
  Click(s, ax, ay);
  const int second = Look(s);
  Run("/E t.dbf");
  const ScriptScreen& q = Shot(s, second);
  ASSERT_TRUE(HasText(q, "F130 130")) << ScreenText(q);
  int lx = 0, ly = 0;
  ASSERT_TRUE(ScreenFind(q, "F130 130", &lx, &ly));
  ASSERT_TRUE(ScreenFind(q, "[ Save ]", &sx, &sy));
  Start(80, 140);
  Press(s, "F4");
  Click(s, ax, ay);
  Click(s, lx + 6, ly);  // the value line of F130
  Type(s, "z");
  const int typed = Look(s);
  Click(s, sx + 2, sy);
  const int saved = Look(s);
  Run("/E t.dbf");
  TableSpec changed = tall;
  RecordBytes expected;
  for (int i = 1; i <= 130; ++i) expected.CText(i == 130 ? "1z30" : std::to_string(i), 5);
  changed.records[0] = expected;
  EXPECT_EQ(Differences(ReadFolderFile(s, "t.dbf"), Written(TableBytes(changed))), "")
      << ScreenText(Shot(s, typed)) << ScreenText(Shot(s, saved));
}

// A value longer than an edit line holds is shown as the placeholder, never
// stored over the value, in the record editor and in place.
TEST_F(FieldEditing, ValuesTooLongToEditAreNeverStoredBack) {
  TableSpec t;
  t.fields = {{"BIG", 'C', 602}, {"QTY", 'N', 4}};
  t.records.push_back(RecordBytes().CText(std::string(600, 'v'), 602).Text("   5", 4));
  Put("big.dbf", t);
  const std::string big = ReadFolderFile(s, "big.dbf");
  Press(s, "F4");
  const int page = Look(s);
  Press(s, "Enter Enter");  // Save, then Enter over the cell
  Type(s, "x");
  Press(s, "Enter");
  Run("/E big.dbf");
  EXPECT_TRUE(HasText(Shot(s, page), "TOO LONG TO EDIT!")) << ScreenText(Shot(s, page));
  EXPECT_EQ(Differences(ReadFolderFile(s, "big.dbf"), big), "");
}

// The smallest consoles still give an editor: one line a page at least, one
// cell of value at least.
TEST_F(FieldEditing, TinyConsolesStillGiveAnEditor) {
  Put("p.dbf", PeopleTable(2));
  const std::string people = ReadFolderFile(s, "p.dbf");
  Start(60, 7);  // bottomRow 6: R = max(1, 0)
  Press(s, "F4");
  const int page = Look(s);
  Type(s, "Zed");
  Press(s, "Enter");
  Run("/E p.dbf");
  const ScriptScreen& p = Shot(s, page);
  EXPECT_TRUE(HasText(p, "NAME") && !HasText(p, "QTY 10")) << ScreenText(p);
  EXPECT_TRUE(HasText(p, "─►")) << ScreenText(p);
  const std::string after = ReadFolderFile(s, "p.dbf");
  EXPECT_NE(after.find(std::string("\0\3Zed", 5)), std::string::npos) << "the typed name was saved";
}

}  // namespace
