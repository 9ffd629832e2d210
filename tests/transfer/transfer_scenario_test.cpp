// Column totals (F6), pack (Ctrl+F2) and import (Shift+F9) as a user meets
// them through the scripted host: natively and against the DLL under wine.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "other_program.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

// Binary mode keeps line-end bytes untouched on Windows. A file that cannot be opened gives an
// empty result, for which CountOf returns 0.
Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins header bytes 4 to 7, lowest first: 08 00 00 00 gives 8. The top byte is widened to
// unsigned before its shift, since a value of 80h or more would not fit a signed int.
uint32_t CountOf(const Bytes& table) {
  return table.size() < 8 ? 0 : table[4] | table[5] << 8 | table[6] << 16 | static_cast<uint32_t>(table[7]) << 24;
}

// A totals line: the label padded to the widest (the figures' labels, 9),
// the figure right-aligned in the figures' column: 21 cells, or one more
// than the widest figure, OVER's average of 23 characters here.
std::string Line(const std::string& label, const std::string& figure) {
  char line[96];
  std::snprintf(line, sizeof line, "%-9s%24s", label.c_str(), figure.c_str());
  return line;
}

// Every numeric type, three records, the third deleted; all three marked.
TableSpec Numbers() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8},  {"AMT", 'N', 10, 2}, {"RATE", 'F', 8, 3}, {"QTY", 'I', 4},
                 {"WHEN", 'B', 8},  {"PRICE", 'Y', 8},   {"BIG", 'N', 8},     {"HUGE", 'N', 25, 3},
                 {"OVER", 'N', 20}};
  struct Row {
    const char* amt;
    const char* rate;
    int32_t qty;
    double when;
    int64_t price, big;
    const char* huge;
    const char* over;
  } rows[] = {
      {"1.25", "1.500", 7, 1e9, 12345, 5000000000, "1234567890123456789.125", "99999999999999999999"},
      {"1.25", "-0.250", -2, 2.5e8, 10000, 1, "", "1"},
      {"", "0.001", 1000000, 0.125, -1, -2, "", "2"},  // a blank N adds 0
  };
  for (const Row& r : rows) {
    RecordBytes record;
    // The row is recognised by its address, so the third one is flagged deleted. It is marked like
    // the others and its values count in the totals.
    if (&r == &rows[2]) record.Deleted();
    // Each buffer is one character longer than its field, for the terminating null. Padding to the
    // full width right-aligns the number, and an empty string becomes a blank field.
    char amt[11], rate[9], huge[26], over[21];
    std::snprintf(amt, sizeof amt, "%10s", r.amt);
    std::snprintf(rate, sizeof rate, "%8s", r.rate);
    std::snprintf(huge, sizeof huge, "%25s", r.huge);
    std::snprintf(over, sizeof over, "%20s", r.over);
    // The values are appended without names, so their order and widths must follow spec.fields.
    // BIG goes in as a 64-bit integer although its type is N.
    spec.records.push_back(record.CText("n", 8).Text(amt, 10).Text(rate, 8).I32(r.qty).F64(r.when).I64(r.price)
                               .I64(r.big).Text(huge, 25).Text(over, 20));
  }
  return spec;
}

// Each column's sum on its title's line, then the count, least, greatest
// and average; integers exact in full, the average with two more decimals; a
// blank number is no value; a B date-time is left out.
TEST_F(ScreenTest, TotalsOfEveryNumericTypeOverTheMarkedRecords) {
  Start(80, 60);
  Put("t.dbf", Numbers());
  Press(s, "Gray+ F6");
  const int totals = Look(s);
  Run("t.dbf");
  const ScriptScreen& m = Shot(s, totals);
  EXPECT_TRUE(HasText(m, "Column totals")) << ScreenText(m);
  const struct { const char* label; const char* figure; } lines[] = {
      {"AMT", "2.50"}, {"  count", "2"}, {"  minimum", "1.25"}, {"  maximum", "1.25"}, {"  average", "1.2500"},
      {"RATE", "1.251"}, {"  average", "0.41700"},
      {"QTY", "1000005"}, {"  minimum", "-2"}, {"  average", "333335.00"},
      {"PRICE", "2.2344"}, {"  minimum", "-0.0001"},
      {"BIG", "4999999999"}, {"  maximum", "5000000000"},
      {"HUGE", "1.2345678901235e+18"},
      // 20 digits: exact in 128 bits, no overflow.
      {"OVER", "100000000000000000002"}, {"  average", "33333333333333333334.00"},
  };
  for (const auto& line : lines)
    EXPECT_TRUE(HasText(m, Line(line.label, line.figure))) << Line(line.label, line.figure) << "\n" << ScreenText(m);
  EXPECT_FALSE(HasText(m, "║ WHEN")) << "a B date-time is no total";
}

TEST_F(ScreenTest, TotalsFollowTheShownColumnsAndOnlyTheMarkedRecords) {
  Start(80, 60);
  Put("t.dbf", Numbers());
  // Mark records 1 and 2; hide QTY (column 4) and move RATE after PRICE.
  Press(s, "Space Space Right Right Right Shift+Del Left Ctrl+Right Ctrl+Right F6");
  const int totals = Look(s);
  Run("t.dbf");
  const ScriptScreen& m = Shot(s, totals);
  EXPECT_FALSE(HasText(m, "QTY")) << ScreenText(m);
  EXPECT_TRUE(HasText(m, Line("RATE", "1.250")));
  int amtX = 0, amtY = 0, rateX = 0, rateY = 0, priceX = 0, priceY = 0;
  ASSERT_TRUE(ScreenFind(m, Line("AMT", "2.50"), &amtX, &amtY));
  ASSERT_TRUE(ScreenFind(m, Line("RATE", "1.250"), &rateX, &rateY));
  ASSERT_TRUE(ScreenFind(m, Line("PRICE", "2.2345"), &priceX, &priceY)) << ScreenText(m);
  EXPECT_LT(amtY, priceY);
  EXPECT_LT(priceY, rateY) << "the moved column's lines moved with it";
}

TEST_F(ScreenTest, TotalsWithoutMarksOrNumericColumnsSayWhy) {
  Put("t.dbf", Numbers());
  TableSpec text;
  text.fields = {{"NAME", 'C', 8}};
  text.records.push_back(RecordBytes().CText("x", 8));
  Put("c.dbf", text);
  Press(s, "F6");
  const int none = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, none), "No record is marked")) << ScreenText(Shot(s, none));
  Start();
  Press(s, "Gray+ F6");
  const int noNumeric = Look(s);
  Run("c.dbf");
  EXPECT_TRUE(HasText(Shot(s, noNumeric), "No numeric column is shown")) << ScreenText(Shot(s, noNumeric));
  // A dBase B holds a block number of the memo file, no number to total.
  TableSpec blocks;
  blocks.version = 0x8B;
  blocks.standard = true;
  blocks.fields = {{"NAME", 'C', 8}, {"BIN", 'B', 10}};
  blocks.records.push_back(RecordBytes().Text("x", 8).Text("         5", 10));
  Put("b.dbf", blocks);
  Start();
  Press(s, "Gray+ F6");
  const int blockOnly = Look(s);
  Run("/S b.dbf");
  EXPECT_TRUE(HasText(Shot(s, blockOnly), "No numeric column is shown")) << ScreenText(Shot(s, blockOnly));
}

// The totals run with the progress meter: a key pressed while they run
// never answers their box (it is dropped before the box opens), Esc at a
// tenth of them stops them with no box at all, and the browse screen goes on
// with its key bar back.
TEST_F(ScreenTest, KeysDuringTheTotalsNeitherCloseTheirBoxNorReachTheScreen) {
  Put("small.dbf", Numbers());
  Put("big.dbf", PeopleTable(20000));
  // Three records, one meter step each: Enter arrives at the last one.
  Press(s, "Gray+ F6");
  WaitPolls(s, 3);
  Press(s, "Enter");
  const int answered = Look(s);
  Run("small.dbf");
  EXPECT_TRUE(HasText(Shot(s, answered), Line("AMT", "2.50"))) << ScreenText(Shot(s, answered));

  Start();
  s.recordWaits = true;
  Press(s, "Gray+ F6");
  WaitPolls(s, 26);
  Press(s, "Esc");
  const int stopped = Look(s);
  Press(s, "Down");
  const int moved = Look(s);
  Run("big.dbf");
  // 10 + 20 + ... + 200000: the QTY total the box would show.
  for (const ScriptScreen& wait : s.waits) EXPECT_FALSE(HasText(wait, "2000100000")) << ScreenText(wait);
  const ScriptScreen& st = Shot(s, stopped);
  EXPECT_TRUE(HasText(st, "1Help")) << "the key bar is back: " << ScreenText(st);
  EXPECT_EQ(CursorRecordOf(Shot(s, moved)), 2) << "the browse screen went on";
}

// deleted holds record numbers from 1, each of which must lie within records, as the index is not
// checked. The flag is the first byte of the record.
TableSpec WithDeleted(int records, std::initializer_list<int> deleted) {
  TableSpec spec = PeopleTable(records);
  for (int r : deleted) spec.records[r - 1][0] = '*';
  return spec;
}

TEST_F(ScreenTest, PackRemovesTheDeletedRecordsAndDropsTheMarks) {
  Put("t.dbf", WithDeleted(6, {2, 5}));
  // Record 1 is marked and the view limited to marked records before the pack, so the later checks
  // can tell whether both were reset.
  Press(s, "Space F5 Ctrl+F2");
  const int question = Look(s);
  Press(s, "Enter");
  const int report = Look(s);
  Press(s, "Enter");
  const int after = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, question), "Remove deleted records")) << ScreenText(Shot(s, question));
  EXPECT_TRUE(HasText(Shot(s, report), "The deleted records have been removed")) << ScreenText(Shot(s, report));
  EXPECT_TRUE(HasText(Shot(s, report), "2 deleted records removed, 4 records kept"));
  const ScriptScreen& a = Shot(s, after);
  EXPECT_NE(TitleLine(a).find("1/4"), std::string::npos) << ScreenText(a);
  EXPECT_EQ(FilledRows(a), 4) << "the marked-only view is left with the marks";
  EXPECT_FALSE(RowMarked(a, 0));
  EXPECT_EQ(KeyBarLine(a).find("Marked"), std::string::npos) << "no marks: the F5 label is blank";
  EXPECT_NE(GridLine(a, 1).find("Name 3"), std::string::npos);
  EXPECT_NE(GridLine(a, 3).find("Name 6"), std::string::npos);
  EXPECT_EQ(CountOf(FileBytes(Path("t.dbf"))), 4u);
}

// Another program holds a record lock: the pack and the replace run over
// all records are refused with a box naming the table, nothing written.
TEST_F(ScreenTest, ALockElsewhereRefusesThePackAndTheReplaceRun) {
  Put("t.dbf", WithDeleted(6, {2, 5}));
  const Bytes before = FileBytes(Path("t.dbf"));
  OtherProgram other(Path("t.dbf"));
  ASSERT_TRUE(PlatFileLock(other.file, OtherProgram::RecordLockAt(1, 3, 0, 0), 1));
  Press(s, "Ctrl+F2 Enter");
  const int pack = Look(s);
  Press(s, "Enter Ctrl+F7");
  Type(s, "Name");
  Press(s, "Tab");
  Type(s, "Nick");
  Press(s, "Enter");
  const int replace = Look(s);
  Press(s, "Enter");
  const int after = Look(s);
  Run("/E t.dbf");
  for (int shot : {pack, replace}) {
    EXPECT_TRUE(HasText(Shot(s, shot), "Another program holds a lock in the table")) << ScreenText(Shot(s, shot));
    EXPECT_TRUE(HasText(Shot(s, shot), "t.dbf")) << "the box names the table";
  }
  EXPECT_FALSE(HasText(Shot(s, after), "replacements")) << "no count of a run that never ran";
  EXPECT_NE(GridLine(Shot(s, after), 0).find("Name 1"), std::string::npos) << ScreenText(Shot(s, after));
  EXPECT_EQ(FileBytes(Path("t.dbf")), before);
}

TEST_F(ScreenTest, EscDuringThePackKeepsTheTable) {
  Put("t.dbf", WithDeleted(6, {2, 5}));
  const Bytes before = FileBytes(Path("t.dbf"));
  // Enter answers the question; the Esc queued behind it is read while the pack is running and
  // stops it.
  Press(s, "Ctrl+F2 Enter Esc");
  const int after = Look(s);
  Run("/E t.dbf");
  EXPECT_EQ(FileBytes(Path("t.dbf")), before);
  EXPECT_NE(TitleLine(Shot(s, after)).find("1/6"), std::string::npos) << ScreenText(Shot(s, after));
  EXPECT_TRUE(HasText(Shot(s, after), "1Help")) << "the key bar is back";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
}

TEST_F(ScreenTest, PackingEveryRecordAwayOffersAFirstRecord) {
  Put("t.dbf", WithDeleted(3, {1, 2, 3}));
  Press(s, "Ctrl+F2 Enter");
  Look(s);  // the report (the meter reads no key queued after this)
  Press(s, "Enter");
  const int info = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, info), "The table has no records")) << ScreenText(Shot(s, info));
  EXPECT_TRUE(HasText(Shot(s, info), "Add a record"));
  EXPECT_EQ(CountOf(FileBytes(Path("t.dbf"))), 0u) << "declined: the browse screen closed on the empty table";

  // The first run left the table empty on disk, so it is written again with its deleted records
  // before the second run.
  Put("t.dbf", WithDeleted(3, {1, 2, 3}));
  Start();
  Press(s, "Ctrl+F2 Enter");
  Look(s);
  // The first Enter closes the report; Tab and the second Enter then choose to add a record.
  Press(s, "Enter Tab Enter");
  const int added = Look(s);
  Run("/E t.dbf");
  EXPECT_NE(TitleLine(Shot(s, added)).find("1/1"), std::string::npos) << ScreenText(Shot(s, added));
  EXPECT_EQ(CountOf(FileBytes(Path("t.dbf"))), 1u);
}

TEST_F(ScreenTest, ImportAppendsTheOtherTablesRecordsAfterTheOldOnes) {
  Put("t.dbf", PeopleTable(3));
  Put("s.dbf", WithDeleted(5, {4}));
  Press(s, "Shift+F9");
  const int input = Look(s);
  Type(s, "s.dbf");
  Press(s, "Enter");
  const int after = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, input), "Append the records of the table:")) << ScreenText(Shot(s, input));
  const ScriptScreen& a = Shot(s, after);
  EXPECT_NE(TitleLine(a).find("3/8"), std::string::npos) << ScreenText(a);
  EXPECT_NE(GridLine(a, 0).find("Name 3"), std::string::npos) << "the window starts at the last old record";
  EXPECT_NE(GridLine(a, 1).find("Name 1"), std::string::npos);
  EXPECT_EQ(FilledRows(a), 6);
  const Bytes table = FileBytes(Path("t.dbf"));
  EXPECT_EQ(CountOf(table), 8u);
  EXPECT_EQ(table.size(), 129u + 8u * 26u + 1) << "the header counts every byte of the records, the end byte follows";
  EXPECT_EQ(table.back(), 0x1A);
  EXPECT_EQ(table[129 + 6 * 26], '*') << "the deleted source record stays deleted";
}

// A dBase III table as other programs write it (C without count bytes) whose
// QTY is two digits wider than the open table's: its values travel as text,
// and the one that does not fit is shown before anything is appended.
TEST_F(ScreenTest, ImportFromTheStandardLayoutAsksAboutAValueThatDoesNotFit) {
  Put("t.dbf", PeopleTable(3));
  TableSpec source;
  source.standard = true;
  source.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 7}, {"WHEN", 'D', 8}};
  source.records.push_back(RecordBytes().Text("Anna", 10).Text("     12", 7).Text("20240131", 8));
  source.records.push_back(RecordBytes().Text("Boris", 10).Text("1234567", 7).Text("20240229", 8));
  Put("s.dbf", source);
  Press(s, "Shift+F9");
  Type(s, "s.dbf");
  Press(s, "Enter");
  const int asked = Look(s);
  Press(s, "Esc");
  const int declined = Look(s);
  Press(s, "Shift+F9");
  Type(s, "s.dbf");
  Press(s, "Enter");
  Look(s);  // the meter drops the keys queued before this point
  Press(s, "Enter");
  const int accepted = Look(s);
  Run("/E t.dbf");
  const ScriptScreen& box = Shot(s, asked);
  EXPECT_TRUE(HasText(box, "do not fit the fields of this table: 1")) << ScreenText(box);
  EXPECT_TRUE(HasText(box, "record 2, field QTY, value \"1234567\""));
  EXPECT_NE(TitleLine(Shot(s, declined)).find("/3"), std::string::npos) << "declined: nothing appended";
  const ScriptScreen& a = Shot(s, accepted);
  EXPECT_NE(TitleLine(a).find("/5"), std::string::npos) << ScreenText(a);
  EXPECT_NE(GridLine(a, 1).find("Anna"), std::string::npos) << ScreenText(a);
  EXPECT_NE(GridLine(a, 1).find("12"), std::string::npos);
  EXPECT_NE(GridLine(a, 2).find("Boris"), std::string::npos);
  EXPECT_EQ(GridLine(a, 2).find("12345"), std::string::npos) << "the value that does not fit is left empty, not cut";
  EXPECT_EQ(CountOf(FileBytes(Path("t.dbf"))), 5u);
}

// Esc during an import, in the walk over the source that comes first (a
// fifth into it) or while records are appended (a fifth into them): the
// import is taken back, the table stays as it was (with the end byte after
// its records when appended records were cut off again), and the browse
// screen goes on (the Esc does not reach it). Under wine a key is pending
// at once (WaitPolls), so there the Esc always stops the walk.
TEST_F(ScreenTest, EscDuringAnImportTakesItBackAndTheScreenStays) {
  struct Case {
    const char* when;
    int polls;
    bool appended;
  };
#ifdef _WIN32
  const Case cases[] = {{"in the walk over the source", 26, false}};
#else
  const Case cases[] = {{"in the walk over the source", 26, false}, {"while appending", 154, true}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Start();
    Put("t.dbf", PeopleTable(3));
    Put("s.dbf", PeopleTable(20000));
    Bytes before = FileBytes(Path("t.dbf"));
    if (c.appended) before.push_back(0x1A);
    Press(s, "Shift+F9");
    Type(s, "s.dbf");
    Press(s, "Enter");
    WaitPolls(s, c.polls);
    Press(s, "Esc");
    const int stopped = Look(s);
    Press(s, "Down");
    const int moved = Look(s);
    Run("/E t.dbf");
    EXPECT_NE(TitleLine(Shot(s, stopped)).find("/3"), std::string::npos) << ScreenText(Shot(s, stopped));
    EXPECT_TRUE(HasText(Shot(s, stopped), "1Help")) << "the key bar is back: " << ScreenText(Shot(s, stopped));
    EXPECT_EQ(CursorRecordOf(Shot(s, moved)), 2) << "the browse screen went on";
    EXPECT_EQ(FileBytes(Path("t.dbf")), before);
  }
}

}  // namespace
