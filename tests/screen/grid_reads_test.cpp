// The grid drawn straight into the ScreenBuffer from a real table file: the
// records each redraw reads (counted at the platform's read calls), moves
// that read nothing, what a failed read leaves on the screen, the table
// followed to a file another program changed, and the title indicator with
// texts longer than its area.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "browse_unit.h"
#include "engine/dbf_table.h"
#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "table_bytes.h"

namespace {

class GridUnit : public BrowseUnit {
 protected:
  // Writes the table (made fileSize bytes long, sparse, when given), opens it
  // and draws the first screen of width × height.
  void Open(const TableSpec& spec, int width = 80, int height = 25, uint64_t fileSize = 0) {
    const std::string path = (folder / "t.dbf").string();
    const Bytes bytes = TableBytes(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (fileSize != 0) std::filesystem::resize_file(path, fileSize);
    std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
    ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
    std::strcpy(b->fileName, "t.dbf");  // the title shows a short name
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    b->screenWidth = static_cast<int16_t>(width);
    ASSERT_TRUE(BuildColumns(*b));
    UseScreenBlock(*b, NewScreenBlock(width, height), width, height);
    ASSERT_NE(b->screen, nullptr);
    b->flags |= ShowRecNum;
    b->rowMap[0] = 1;
    DrawTitle(*b, kTitleAll);
    DrawGrid(*b);
  }

  // What the dispatch does before a command that redraws: the table followed
  // to its file, then the grid drawn.
  void Redraw() {
    FollowTableFile(*b);
    DrawGrid(*b);
  }

  std::string Row(int row) const {
    std::string text;
    for (int x = 0; x < b->screenWidth; ++x) text += static_cast<char>(b->screen[(row + 2) * b->screenWidth + x].Char);
    return text;
  }

  // Reads made by an action, counted from a fresh start of the counter.
  template <typename F>
  uint32_t ReadsOf(F action) {
    PlatDisarmFaults();
    action();
    return PlatFaultCalls(kFaultRead);
  }
};

TableSpec Records(int n) {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5}};
  for (int i = 1; i <= n; ++i) {
    char qty[8];
    std::snprintf(qty, sizeof qty, "%5d", i);
    spec.records.push_back(RecordBytes().CText("Name " + std::to_string(i), 12).Text(qty, 5));
  }
  return spec;
}

TEST_F(GridUnit, EachRedrawReadsTheRecordsItShowsAndMovesInsideReadNone) {
  Open(Records(100));
  EXPECT_EQ(ReadsOf([&] { DrawGrid(*b); }), 22u) << "the top record by a seek, 21 more in sequence";
  EXPECT_EQ(ReadsOf([&] { EXPECT_EQ(MoveDown(*b, 1), 1); HighlightCursor(*b); }), 0u);
  EXPECT_EQ(ReadsOf([&] { EXPECT_EQ(MoveDown(*b, 20), 1); HighlightCursor(*b); }), 0u);
  EXPECT_EQ(ReadsOf([&] { EXPECT_EQ(NextColumn(*b), 1); HighlightCursor(*b); }), 0u);
  // A page on: the new top record is the last one shown. It is read again
  // although the buffer holds it: another program may have changed or cut it
  // since, and the read-ahead window is dropped at every redraw anyway.
  EXPECT_EQ(ReadsOf([&] { EXPECT_EQ(MoveDown(*b, 21), 2); DrawGrid(*b); }), 22u);
  EXPECT_EQ(b->rowMap[0], 22u);
  EXPECT_EQ(ReadsOf([&] { EXPECT_EQ(GoLastRecord(*b), 2); DrawGrid(*b); }), 22u);
  EXPECT_EQ(b->rowMap[b->lastRow], 100u);
}

TEST_F(GridUnit, ShortTableAndMarkedOnlyViewReadOnlyWhatTheyShow) {
  Open(Records(5));
  EXPECT_EQ(ReadsOf([&] { DrawGrid(*b); }), 5u);
  b->table.header.recordCount = 5;
  for (uint32_t r : {2u, 4u}) SetMark(*b, r);
  b->markedOnly = 1;
  b->rowMap[0] = 2;
  EXPECT_EQ(ReadsOf([&] { DrawGrid(*b); }), 2u);
  EXPECT_EQ(b->lastRow, 1);
  EXPECT_EQ(b->rowMap[1], 4u);
}

TEST_F(GridUnit, FailedReadEndsTheGridAndNeverShowsAnotherRecordsData) {
  Open(Records(100));
  // The third read of the next redraw (record 3) comes up short.
  PlatArmFault(kFaultRead, 3, kFaultShortOnce);
  DrawGrid(*b);
  EXPECT_EQ(b->lastRow, 1) << "records 1 and 2 shown";
  EXPECT_EQ(Row(2).find_first_not_of(' '), std::string::npos) << "the rows below stay blank";
  // The buffer now holds half of record 3 while it last named record 2: a
  // redraw from record 2 must read it again, not show the broken buffer.
  PlatDisarmFaults();
  b->rowMap[0] = 2;
  DrawGrid(*b);
  EXPECT_NE(Row(0).find("Name 2 "), std::string::npos) << Row(0);
  EXPECT_NE(Row(1).find("Name 3 "), std::string::npos) << Row(1);
}

TEST_F(GridUnit, UnreadableTopRecordLeavesTheGridBlank) {
  Open(Records(100));
  b->rowMap[0] = 50;
  PlatArmFault(kFaultRead, 1, kFaultFailOnce);
  DrawGrid(*b);
  for (int row = 0; row < 22; ++row) EXPECT_EQ(Row(row).find_first_not_of(' '), std::string::npos) << row;
  EXPECT_EQ(b->lastRow, 0);
  PlatDisarmFaults();
  DrawGrid(*b);
  EXPECT_NE(Row(0).find("Name 50 "), std::string::npos) << Row(0);
}

// Another program cuts the table to 21 records and renames record 2 while it
// is open: the next redraw shows what the file holds, not what was read ahead
// before, and ends with the last record there is.
TEST_F(GridUnit, RedrawShowsWhatAnotherProgramLeftInTheFile) {
  Open(Records(100));
  const std::string path = (folder / "t.dbf").string();
  const uint64_t header = 32 + 2 * 32 + 1, record = 1 + 12 + 5;
  std::filesystem::resize_file(path, header + 21 * record);
  {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(header + record + 1 + 2));
    file.write("Nom  2", 6);
  }
  Redraw();
  EXPECT_EQ(b->lastRow, 20) << "records 1 to 21 shown";
  EXPECT_NE(Row(1).find("Nom  2 "), std::string::npos) << Row(1);
  EXPECT_EQ(Row(21).find_first_not_of(' '), std::string::npos) << Row(21);
}

// A text with one number in it.
std::string Format(const char* format, uint32_t n) {
  char text[48];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

std::string TitleOf(const Browser& b) {
  std::string text;
  for (int x = 0; x < b.screenWidth; ++x) text += static_cast<char>(b.screen[x].Char);
  return text;
}

// Another program cuts the table below the record at the top of the window
// while that record is the one in the engine's buffer, or below the records
// shown after it: the next redraw shows only what the file still holds, the
// count in the title follows, marks of records that are gone go (the
// marked-only view with the last of them), and nothing is written. When the
// file grows again, the new records are shown.
TEST_F(GridUnit, RedrawAfterTheFileWasCutBelowTheBufferedTopRecord) {
  const uint64_t header = 32 + 2 * 32 + 1, record = 1 + 12 + 5;
  const struct {
    const char* what;
    bool markedOnly;      // records 10 and 33 marked, only they shown
    uint32_t kept;        // records left in the file
    uint32_t firstShown;  // the top record after the redraw, and the last
    uint32_t lastShown;
    uint32_t marksLeft;
  } cases[] = {
      {"the top record is gone", false, 21, 1, 21, 1},
      {"only records below the top are gone", false, 35, 30, 35, 2},
      {"every record is gone", false, 0, 0, 0, 0},
      {"marked only: the marked top record is gone", true, 21, 10, 10, 1},
      {"marked only: every marked record is gone", true, 5, 1, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(b->table);
    DropMarks(*b);
    Open(Records(100));
    const std::string path = (folder / "t.dbf").string();
    SetMark(*b, 10);
    SetMark(*b, 33);
    b->markedOnly = c.markedOnly;
    b->rowMap[0] = c.markedOnly ? 33 : 30;
    DrawGrid(*b);
    ASSERT_EQ(ReadRecord(b->table, b->rowMap[0]), kRecordOk);
    ASSERT_EQ(b->table.bufferedRecord, b->rowMap[0]) << "the top record is the buffered one";
    const std::string headerBefore = [&] {
      std::ifstream in(path, std::ios::binary);
      std::string h(32, 0);
      in.read(h.data(), 32);
      return h;
    }();
    std::filesystem::resize_file(path, header + c.kept * record);

    Redraw();
    EXPECT_EQ(RecordCount(*b), c.kept);
    for (int row = 0; row < 22; ++row) {
      const std::string text = Row(row);
      for (uint32_t gone = c.kept + 1; gone <= 100; ++gone)
        EXPECT_EQ(text.find(Format("Name %u ", gone)), std::string::npos) << row << ": " << text;
    }
    if (c.kept > 0) {
      EXPECT_EQ(b->rowMap[0], c.firstShown);
      EXPECT_EQ(b->rowMap[b->lastRow], c.lastShown);
      EXPECT_NE(Row(b->lastRow).find(Format("Name %u ", c.lastShown)), std::string::npos);
      EXPECT_LE(CursorRecord(*b), c.kept);
    } else {
      EXPECT_EQ(Row(0).find_first_not_of(' '), std::string::npos) << Row(0);
    }
    EXPECT_NE(TitleOf(*b).find(Format("/%u", c.kept)), std::string::npos) << TitleOf(*b);
    EXPECT_EQ(b->markedCount, c.marksLeft);
    EXPECT_EQ(b->markedOnly != 0, c.markedOnly && c.marksLeft > 0);
    b->markedOnly = 0;

    // The file grows again by records written after the cut.
    {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      for (uint32_t r = c.kept + 1; r <= 40; ++r) {
        const Bytes bytes = RecordBytes().CText(Format("New %u", r), 12).Text("    0", 5);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
    }
    Redraw();
    EXPECT_EQ(RecordCount(*b), 40u);
    EXPECT_NE(TitleOf(*b).find("/40"), std::string::npos) << TitleOf(*b);
    b->rowMap[0] = 40;
    DrawGrid(*b);
    EXPECT_NE(Row(0).find("New 40 "), std::string::npos) << Row(0);
    CloseTable(b->table);
    std::ifstream in(path, std::ios::binary);
    std::string headerAfter(32, 0);
    in.read(headerAfter.data(), 32);
    EXPECT_EQ(headerAfter, headerBefore) << "following the file writes nothing";
  }
}

// 2^32 - 1 records on a sparse file: the last record is reached and shown,
// it can be marked, and the search for a marked record from it ends.
TEST_F(GridUnit, TheLastOfFourBillionRecords) {
  TableSpec spec = Records(1);
  spec.recordCount = UINT32_MAX;
  const uint64_t header = 32 + 2 * 32 + 1, record = 1 + 12 + 5;
  Open(spec, 80, 25, header + uint64_t{UINT32_MAX} * record);
  EXPECT_EQ(GoLastRecord(*b), 2);
  DrawGrid(*b);
  EXPECT_EQ(b->rowMap[b->lastRow], UINT32_MAX);
  EXPECT_EQ(CursorRecord(*b), UINT32_MAX);
  SetMark(*b, UINT32_MAX);
  EXPECT_TRUE(IsMarked(*b, UINT32_MAX));
  EXPECT_FALSE(IsMarked(*b, UINT32_MAX - 1));
  EXPECT_EQ(b->markedCount, 1u);
  EXPECT_EQ(FirstMarkedFrom(*b, UINT32_MAX), UINT32_MAX);
  ToggleMark(*b, UINT32_MAX);
  EXPECT_EQ(FirstMarkedFrom(*b, UINT32_MAX), 0u) << "the search ends after the last record";
}

// The rows after the top one are read in sequence from the buffered record
// on, whatever last moved the table file's position: a header write, or a
// record write that came up short (it left the record as it was).
TEST_F(GridUnit, RowsFollowTheBufferedRecordAfterAnyWriteToTheTable) {
  Open(Records(100));
  const struct {
    const char* what;
    void (*write)(DbfTable& table);
  } writes[] = {
      {"header written", [](DbfTable& t) {
         t.headerChanged = kHeaderCountChanged;
         FlushHeader(t);
       }},
      {"short record write", [](DbfTable& t) {
         t.recordBuffer[0] = '*';
         PlatArmFault(kFaultWrite, 1, kFaultShortAfter);
         EXPECT_EQ(WriteRecord(t), kRecordIoError);
         PlatDisarmFaults();
       }},
  };
  for (const auto& w : writes) {
    ASSERT_EQ(ReadRecord(b->table, 5), kRecordOk);
    w.write(b->table);
    b->rowMap[0] = 5;
    DrawGrid(*b);
    EXPECT_NE(Row(0).find("Name 5 "), std::string::npos) << w.what << "\n" << Row(0);
    EXPECT_NE(Row(1).find("Name 6 "), std::string::npos) << w.what << "\n" << Row(1);
    EXPECT_NE(Row(21).find("Name 26 "), std::string::npos) << w.what << "\n" << Row(21);
  }
}

std::string TitleText(const Browser& b) {
  std::string text;
  for (int x = 0; x < b.screenWidth; ++x) text += static_cast<char>(b.screen[x].Char);
  return text;
}

TEST_F(GridUnit, SearchIndicatorLongerThanItsAreaIsCutWithDotsAndCentred) {
  Open(Records(5));
  std::memset(b->search.searchText, 'q', sizeof b->search.searchText);  // no terminator at all
  b->search.searchLength = 256;
  b->flags |= SearchCaseSensitive | SearchAllColumns;
  DrawTitle(*b, kTitleIndicator);
  const std::string title = TitleText(*b);
  const int width = b->middleWidth;
  ASSERT_GT(width, 10);
  EXPECT_EQ(title.substr(b->middleX, 3), "a\x13<");
  EXPECT_EQ(title.substr(b->middleX + width - 3, 3), "...");
  EXPECT_EQ(title[b->middleX + width], ' ') << "nothing past the area";
  EXPECT_EQ(std::string(b->search.searchKey, 255), std::string(255, 'q')) << "the key is prepared, cut to its buffer";
}

TEST_F(GridUnit, ConditionIndicatorWithTwoLongValues) {
  Open(Records(5), 200, 25);
  b->flags |= ConditionSearch;
  b->condition.combinator = 2;
  b->condition.conditionField[0] = 0;
  b->condition.conditionField[1] = 1;
  b->condition.conditionOperator[0] = 3;
  b->condition.conditionOperator[1] = 77;  // not an operator: shown without one
  std::memset(b->condition.conditionText[0], 'x', 255);
  std::memset(b->condition.conditionText[1], 'y', 256);
  DrawTitle(*b, kTitleIndicator);
  const std::string title = TitleText(*b);
  EXPECT_NE(title.find("(NAME >= xxxx"), std::string::npos) << title;
  EXPECT_EQ(title.substr(b->middleX + b->middleWidth - 3, 3), "...");

  b->screenWidth = 80;  // a short area cuts the same text on the same terms
  b->condition.combinator = 0;
  std::memset(b->condition.conditionText[0], 0, sizeof b->condition.conditionText[0]);
  std::strcpy(b->condition.conditionText[0], "7");
  DrawTitle(*b, kTitleAll);
  EXPECT_NE(TitleText(*b).find("(NAME >= 7)"), std::string::npos) << TitleText(*b);
}

}  // namespace
