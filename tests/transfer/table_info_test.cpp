// The table information dialog (F2) as the user reads it: the kind of table
// by its version byte, the last update, the flags, the lengths and the list
// of fields with their types.
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

TEST_F(ScreenTest, InformationShowsTheHeaderFacts) {
  TableSpec spec = PeopleTable(3);
  spec.version = 0xF5;
  spec.updateYear = 115;
  spec.updateMonth = 3;
  spec.updateDay = 5;
  spec.tableFlags = 1;
  Put("t.dbf", spec);
  Press(s, "F2");
  const int dialog = Look(s);
  Run("t.dbf");
  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "Table information")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, "Version              FoxPro  F5h"));
  EXPECT_TRUE(HasText(d, "Last update            5/03/2015"));
  EXPECT_TRUE(HasText(d, "Table flags set              Yes"));
  EXPECT_TRUE(HasText(d, "Header length                129"));
  EXPECT_TRUE(HasText(d, "Record length                 26"));
  EXPECT_TRUE(HasText(d, "Number of fields               3"));
  EXPECT_TRUE(HasText(d, "Records                        3"));
  EXPECT_TRUE(HasText(d, "Code page                 CP1252")) << "the tests' ANSI page, the text shown as Win";
  EXPECT_TRUE(HasText(d, "QTY         N   5.0  Number"));
  EXPECT_TRUE(HasText(d, "WHEN        D   8.0  Date"));
}

TEST_F(ScreenTest, InformationNamesEveryKindOfTable) {
  const struct {
    uint8_t version;
    const char* name;
  } kinds[] = {{0x03, "dBase III+  03h"}, {0x83, "dBase III+  83h"}, {0x8B, "dBase IV  8Bh"},
               {0x30, "FoxPro  30h"},     {0x43, "FoxPro  43h"},     {0xFB, "FoxPro  FBh"},
               {0x31, "FoxPro(ai)  31h"}, {0x32, "FoxPro(ai)  32h"}, {0x04, "<Unknown>  04h"}};
  for (const auto& k : kinds) {
    TableSpec spec = PeopleTable(1);
    spec.version = k.version;
    spec.tableFlags = 0;
    Put("t.dbf", spec);
    // Each kind gets its own table, script and run; the snapshot number from Look is valid for the
    // script it was taken in, so it is read before the next Start.
    Start();
    Press(s, "F2");
    const int dialog = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, dialog), k.name)) << ScreenText(Shot(s, dialog));
    EXPECT_TRUE(HasText(Shot(s, dialog), "Table flags set               No"));
  }
}

// The record count of a large table, and the code page mark of a standard
// table beside the page its text is read in (the mark's page, through the
// host's code table of it).
TEST_F(ScreenTest, InformationCountsTheRecordsAndNamesTheCodePageMark) {
  TableSpec spec;
  spec.version = 0x03;
  spec.standard = true;
  spec.codePageMark = 0xC9;
  spec.fields = {{"WORD", 'C', 4}};
  for (int i = 0; i < 123456; ++i) spec.records.push_back(RecordBytes().Text("word", 4));
  Put("t.dbf", spec);
  Press(s, "F2");
  const int dialog = Look(s);
  Run("t.dbf");
  const ScriptScreen& d = Shot(s, dialog);
  EXPECT_TRUE(HasText(d, "Records                   123456")) << ScreenText(d);
  EXPECT_TRUE(HasText(d, "Code page           CP1251 (C9h)")) << ScreenText(d);
}

TEST_F(ScreenTest, ManyFieldsScrollInAListOfTheRowsThatFit) {
  TableSpec spec;
  RecordBytes record;
  for (int i = 0; i < 30; ++i) {
    spec.fields.push_back({"F" + std::to_string(i), 'C', 4});
    record.CText("x", 4);
  }
  spec.records.push_back(record);
  Put("t.dbf", spec);
  Press(s, "F2");
  const int top = Look(s);
  Press(s, "End");
  const int end = Look(s);
  Press(s, "Enter");
  const int moved = Look(s);
  Run("t.dbf");
  // 25 lines: 24 - 19 = 5 list rows.
  EXPECT_TRUE(HasText(Shot(s, top), "F4 ")) << ScreenText(Shot(s, top));
  EXPECT_FALSE(HasText(Shot(s, top), "F5 "));
  EXPECT_TRUE(HasText(Shot(s, end), "F29 "));
  EXPECT_EQ(FieldOf(Shot(s, moved)), 30) << ScreenText(Shot(s, moved));
}

}  // namespace
