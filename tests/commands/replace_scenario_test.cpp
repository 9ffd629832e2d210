// Replace as a user meets it (Ctrl+F7): with a question before each match
// (yes, no, all, Esc) and without, in all, marked or unmarked records and in
// the marked-only view, with wildcards in the replacement, runs that must
// end, fields a replacement never writes, and the rule that a date keeps its
// length. Natively and against the DLL under wine.
#include <memory>
#include <string>
#include <vector>

#include "engine/checked_io.h"
#include "other_program.h"
#include "platform/platform.h"
#include "name_table.h"
#include "screen_read.h"
#include "screen_test.h"

namespace {

// In the replace dialog Tab moves from the replacement line to all columns,
// case sensitive, whole field, confirm each, the wildcards, then the buttons
// unmarked, marked and all (disabled ones passed over).
constexpr const char* kConfirm = "Tab Tab Tab Tab Space";
constexpr const char* kAllColumns = "Tab Space";

// Ctrl+F7, the search text, the replacement, keys in the dialog, Enter.
void Replace(Script& s, const std::string& key, const std::string& with, const char* keys = "") {
  Press(s, "Ctrl+F7");
  Type(s, key);
  Press(s, "Tab");
  Type(s, with);
  if (*keys) Press(s, keys);
  Press(s, "Enter");
}

// The texts of the first field (a C field) of every record in the file.
std::vector<std::string> StoredNames(const Script& s, const char* file) {
  const std::string bytes = ReadFolderFile(s, file);
  std::vector<std::string> names;
  if (bytes.size() < 32) return names;
  auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
  const size_t header = u16(8), length = u16(10);
  for (size_t at = header; at + length <= bytes.size(); at += length) {
    const size_t count = static_cast<uint8_t>(bytes[at + 1]) << 8 | static_cast<uint8_t>(bytes[at + 2]);
    names.push_back(bytes.substr(at + 3, count));
  }
  return names;
}

const std::vector<std::string> kSmiths = {"JOHN SMITH", "ANNA SMITH", "BOB", "SMITH SMITH", "JANE SMITH"};

TEST_F(ScreenTest, ConfirmedReplaceAsksAtEveryMatch) {
  Put("t.dbf", Names(kSmiths));
  Replace(s, "smith", "DOE", kConfirm);
  const int first = Look(s);
  Press(s, "Enter");  // yes
  const int second = Look(s);
  Press(s, "Tab Enter");  // no
  const int third = Look(s);
  Press(s, "Enter");  // yes: the next match in the same field follows
  const int fourth = Look(s);
  Press(s, "Tab Tab Enter");  // all the rest
  const int report = Look(s);
  Press(s, "Esc");
  Run("/E t.dbf");
  const ScriptScreen& q1 = Shot(s, first);
  EXPECT_TRUE(HasText(q1, "Replace this match?")) << ScreenText(q1);
  EXPECT_NE(KeyBarLine(q1).find("JOHN DOE"), std::string::npos) << KeyBarLine(q1);
  EXPECT_EQ(CursorRecordOf(q1), 1);
  EXPECT_EQ(CursorRecordOf(Shot(s, second)), 2);
  EXPECT_NE(KeyBarLine(Shot(s, second)).find("ANNA DOE"), std::string::npos);
  EXPECT_NE(KeyBarLine(Shot(s, third)).find("DOE SMITH"), std::string::npos) << KeyBarLine(Shot(s, third));
  EXPECT_EQ(CursorRecordOf(Shot(s, third)), 4);
  EXPECT_NE(KeyBarLine(Shot(s, fourth)).find("DOE DOE"), std::string::npos) << KeyBarLine(Shot(s, fourth));
  EXPECT_TRUE(HasText(Shot(s, report), "4 replacements made")) << ScreenText(Shot(s, report));
  EXPECT_EQ(StoredNames(s, "t.dbf"),
            (std::vector<std::string>{"JOHN DOE", "ANNA SMITH", "BOB", "DOE DOE", "JANE DOE"}));
}

// Another program's work refuses a replacement's write: a value it changed
// while the question was shown (the confirmed run), records it removed
// while the dialog was open (the run without questions). Each is said by
// its own message naming the record, the run ends with nothing written, and
// the table is shown as the file holds it.
TEST_F(ScreenTest, AReplacementAnotherProgramsWorkRefusesEndsTheRun) {
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "confirmed" : "without questions");
    Put("t.dbf", Names(kSmiths));
    const std::string bytes = ReadFolderFile(s, "t.dbf");
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    const uint64_t header = u16(8), length = u16(10);
    auto other = std::make_shared<OtherProgram>(Path("t.dbf"));
    Start();
    Press(s, "Ctrl+F7");
    Type(s, "smith");
    Press(s, "Tab");
    Type(s, "DOE");
    if (confirm) {
      Press(s, kConfirm);
      Press(s, "Enter");
      Call(s, [=](Script&) {  // record 1 at the question: the same value changed
        const uint8_t name[14] = {0, 11, 'J', 'O', 'H', 'N', ' ', 'S', 'M', 'Y', 'T', 'H', 'E', ' '};
        ASSERT_TRUE(WriteAllAt(other->file, header + 1, name, sizeof name));
      });
    } else {
      Call(s, [=](Script&) {  // the table cut to two records in place
        const uint8_t two[4] = {2, 0, 0, 0};
        ASSERT_TRUE(WriteAllAt(other->file, 4, two, 4));
        ASSERT_TRUE(PlatFileSetSize(other->file, static_cast<int64_t>(header + 2 * length)));
      });
    }
    Press(s, "Enter");
    const int box = Look(s);
    Press(s, "Enter");
    if (!confirm) Press(s, "Enter");  // the count of the run
    const int after = Look(s);
    Run("/E t.dbf");
    const char* message = confirm ? "Another program changed this value of record 1 meanwhile"
                                  : "Another program removed records or replaced the table";
    EXPECT_TRUE(HasText(Shot(s, box), message)) << ScreenText(Shot(s, box));
    const std::vector<std::string> kept = confirm ? std::vector<std::string>{"JOHN SMYTHE", "ANNA SMITH", "BOB",
                                                                              "SMITH SMITH", "JANE SMITH"}
                                                  : std::vector<std::string>{"JOHN SMITH", "ANNA SMITH"};
    EXPECT_EQ(StoredNames(s, "t.dbf"), kept) << "nothing written";
    EXPECT_EQ(FilledRows(Shot(s, after)), static_cast<int>(kept.size())) << ScreenText(Shot(s, after));
    EXPECT_NE(GridLine(Shot(s, after), 0).find(kept[0]), std::string::npos) << "shown as the file holds it";
  }
}

TEST_F(ScreenTest, EscAtTheQuestionEndsTheRunWithNothingWritten) {
  Put("t.dbf", Names(kSmiths));
  const std::string before = ReadFolderFile(s, "t.dbf");
  Replace(s, "smith", "DOE", kConfirm);
  Press(s, "Esc");
  const int after = Look(s);
  Run("/E t.dbf");
  EXPECT_FALSE(HasText(Shot(s, after), "replacements made")) << ScreenText(Shot(s, after));
  EXPECT_EQ(ReadFolderFile(s, "t.dbf"), before);
}

TEST_F(ScreenTest, AllAtTheFirstQuestionAlsoReplacesWhatWasSkipped) {
  Put("t.dbf", Names(kSmiths));
  Replace(s, "smith", "DOE", kConfirm);
  Press(s, "Tab Enter");      // no, on record 1
  Press(s, "Tab Tab Enter");  // all, on record 2: nothing replaced yet, so from record 1
  const int report = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), "5 replacements made")) << ScreenText(Shot(s, report));
  EXPECT_EQ(StoredNames(s, "t.dbf"),
            (std::vector<std::string>{"JOHN DOE", "ANNA DOE", "BOB", "DOE DOE", "JANE DOE"}));
}

TEST_F(ScreenTest, ConfirmedReplaceOverAllColumnsStartsAtTheFirstColumn) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"A", 'C', 8}, {"B", 'C', 8}};
  spec.records = {RecordBytes().CText("x", 8).CText("x", 8)};
  Put("t.dbf", spec);
  Press(s, "Right");
  Replace(s, "x", "y", "Tab Space Tab Tab Tab Space");
  const int first = Look(s);
  Run("/E t.dbf");
  EXPECT_EQ(FieldOf(Shot(s, first)), 1) << ScreenText(Shot(s, first));
}

// Which records a replacement without questions reaches: records 2 and 4
// are marked.
struct ModeCase {
  const char* what;
  bool markedView;
  const char* keys;  // in the dialog, from the replacement line
  const char* replaced;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.what; }

class ReplaceModes : public ScreenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReplaceModes, ReachTheirRecords) {
  const ModeCase& c = GetParam();
  Put("t.dbf", Names({"AB", "AB", "AB", "AB", "AB", "AB"}));
  Press(s, "Down Space Down Space");  // marks 2 and 4
  if (c.markedView) Press(s, "F5");
  Replace(s, "a", "X", c.keys);
  const int report = Look(s);
  Run("/E t.dbf");
  std::string replaced;
  for (const std::string& name : StoredNames(s, "t.dbf")) replaced += name == "XB" ? '1' : '0';
  EXPECT_EQ(replaced, c.replaced) << ScreenText(Shot(s, report));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceModes, ::testing::Values(
    ModeCase{"all records", false, "", "111111"},
    ModeCase{"marked records", false, "Tab Tab Tab Tab Tab Tab Tab", "010100"},
    ModeCase{"unmarked records", false, "Tab Tab Tab Tab Tab Tab", "101011"},
    ModeCase{"all records in the marked-only view", true, "", "010100"},
    ModeCase{"marked records in the marked-only view (unmarked is disabled)", true, "Tab Tab Tab Tab Tab Tab",
             "010100"}));

// One field text, a key and a replacement: the stored text and the count.
struct TextCase {
  const char* what;
  const char* text;
  const char* key;
  const char* with;
  const char* stored;
  const char* count;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class ReplaceTexts : public ScreenTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReplaceTexts, StoreTheExpansion) {
  const TextCase& c = GetParam();
  Put("t.dbf", Names({c.text}, 12));
  Replace(s, c.key, c.with);
  const int report = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, report), c.count)) << ScreenText(Shot(s, report));
  EXPECT_EQ(StoredNames(s, "t.dbf"), std::vector<std::string>{c.stored});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTexts, ::testing::Values(
    TextCase{"a shorter text at the end", "JOHN SMITH", "smith", "DOE", "JOHN DOE", "1 replacements"},
    TextCase{"a run keeps the middle of the match", "JOHN SMITH", "j%n", "X%Y", "XOHY SMITH", "1 replacements"},
    TextCase{"one-character wildcards keep their characters", "JOHN SMITH", "john", "??", "JO SMITH",
             "1 replacements"},
    TextCase{"a run alone changes nothing but counts", "ABAB", "b", "%", "ABAB", "2 replacements"},
    TextCase{"an empty replacement removes every match", "AAA", "a", "", "", "3 replacements"},
    TextCase{"a longer replacement is cut at the field", "ABCDEFGH", "b", "1234567", "A1234567CD",
             "1 replacements"},
    TextCase{"a key of runs only inserts up to the field's width, then ends", "AB", "%", "X", "XXXXXXXXXX",
             "11 replacements"},
    TextCase{"a key of runs with an empty replacement ends", "AB", "%", "", "AB", "2 replacements"},
    TextCase{"a replacement equal to the match ends", "ABAB", "AB", "AB", "ABAB", "2 replacements"}));

// A time as a B field stores it: seconds of the local time.
double LocalSeconds(int year, int month, int day, int hour) {
  PlatLocalTime lt{year, month, day, hour, 0, 0};
  int64_t seconds = 0;
  PlatSecondsFromLocalTime(&lt, &seconds);
  return static_cast<double>(seconds);
}

TEST_F(ScreenTest, ReplaceNeverWritesWhatItCannotStoreButSearchStillLooks) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"TEXT", 'C', 8}, {"PRICE", 'Y', 8}, {"SEEN", 'B', 8}, {"PIC", 'G', 4},
                 {"STAMP", 'T', 8}, {"MEMO", 'M', 10}};
  spec.records = {RecordBytes()
                      .CText("A:B", 8)
                      .Fill(8, ':')
                      .F64(LocalSeconds(2024, 1, 1, 10))
                      .Fill(4, ':')
                      .Fill(8, ':')
                      .I64(42)
                      .Fill(2, 0)};
  Put("t.dbf", spec);
  const std::string before = ReadFolderFile(s, "t.dbf");
  // Equal lengths: the T field is among the columns. The C text changes; the
  // time's two colons are matched, but no time reads without them.
  Replace(s, ":", "-", kAllColumns);
  const int colons = Look(s);
  Press(s, "Esc");
  Replace(s, "#", "*");  // all columns still on; a memo reference is never replaced: nothing to do
  const int memo = Look(s);
  Press(s, "Esc F7");
  Type(s, ":");
  Press(s, "Enter");
  const int found = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, colons), "3 replacements made")) << ScreenText(Shot(s, colons));
  EXPECT_TRUE(HasText(Shot(s, memo), "0 replacements made")) << ScreenText(Shot(s, memo));
  const std::string after = ReadFolderFile(s, "t.dbf");
  ASSERT_EQ(after.size(), before.size());
  const size_t record = after.size() - 47;  // the one record: flag and 46 bytes of fields
  EXPECT_EQ(after.substr(record + 1, 5), std::string("\0\3A-B", 5));
  EXPECT_EQ(after.substr(record + 9), before.substr(record + 9)) << "Y, B, G, T and M keep their bytes";
  // Y reads as a decimal number now, so the first colon left is the time's,
  // which the replace could not write.
  EXPECT_EQ(FieldOf(Shot(s, found)), 3) << "the all-columns search still finds the B field";
}

TEST_F(ScreenTest, ADateKeepsItsLength) {
  Put("t.dbf", PeopleTable(3));
  Press(s, "Right Right");  // WHEN, a D field
  Replace(s, "2024", "20");
  const int refused = Look(s);
  Press(s, "Esc");
  Replace(s, "2024", "1999");
  const int done = Look(s);
  Press(s, "Esc Home");
  Replace(s, "name", "N", kAllColumns);  // the D column is among all columns
  const int allColumns = Look(s);
  Press(s, "Esc");
  const int grid = Look(s);
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, refused), "A date keeps its length")) << ScreenText(Shot(s, refused));
  EXPECT_TRUE(HasText(Shot(s, done), "3 replacements made")) << ScreenText(Shot(s, done));
  EXPECT_TRUE(HasText(Shot(s, allColumns), "A date keeps its length")) << ScreenText(Shot(s, allColumns));
  EXPECT_NE(GridLine(Shot(s, grid), 0).find("1999"), std::string::npos) << ScreenText(Shot(s, grid));
  EXPECT_NE(GridLine(Shot(s, grid), 0).find("Name 1"), std::string::npos);
}

TEST_F(ScreenTest, TheQuestionFitsANarrowConsole) {
  Start(40, 20);
  Put("t.dbf", Names(kSmiths));
  Replace(s, "smith", "DOE", kConfirm);
  const int question = Look(s);
  Press(s, "Enter Esc");
  Run("/E t.dbf");
  EXPECT_TRUE(HasText(Shot(s, question), "Replace this match?")) << ScreenText(Shot(s, question));
  EXPECT_EQ(StoredNames(s, "t.dbf")[0], "JOHN DOE");
}

TEST_F(ScreenTest, ReplaceOnAReadOnlyTableIsRefused) {
  Put("t.dbf", Names(kSmiths));
  Press(s, "Ctrl+F7");
  const int shot = Look(s);
  Run("t.dbf");
  EXPECT_TRUE(HasText(Shot(s, shot), "reading only")) << ScreenText(Shot(s, shot));
}

}  // namespace
