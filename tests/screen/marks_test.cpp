// The MarkSet's words and counters at the edges of the record count.
#include "browse_unit.h"
#include "screen/marks.h"

namespace {

using MarksTest = BrowseUnit;

TEST_F(MarksTest, SetIsSizedWithRoomAndMarkAllCoversOnlyWholeUsedWords) {
  b->table.header.recordCount = 32;
  MarkAll(*b);
  EXPECT_EQ(b->markCapacity, 16u * 16u);
  EXPECT_EQ(b->markedCount, 32u);
  EXPECT_EQ(b->marks[2], 0xFFFF);  // words 0 … 2
  EXPECT_EQ(b->marks[3], 0);
  EXPECT_TRUE(IsMarked(*b, 32));
  InvertMarks(*b);
  EXPECT_EQ(b->markedCount, 0u) << "word 2 holds no record";
  EXPECT_FALSE(IsMarked(*b, 1));
}

TEST_F(MarksTest, InvertCountsOnlyExistingRecordsOfTheLastWord) {
  b->table.header.recordCount = 17;
  InvertMarks(*b);
  EXPECT_EQ(b->markedCount, 17u);
  EXPECT_EQ(b->marks[0], 0xFFFF);
  EXPECT_EQ(b->marks[1], 0xFFFF);
  // The top bit of a word is the lowest record.
  ToggleMark(*b, 17);
  EXPECT_EQ(b->marks[1], 0x7FFF);
  EXPECT_EQ(b->markedCount, 16u);
}

TEST_F(MarksTest, CountsStayTrueOverRepeatsAndRecordsBeyondTheSet) {
  b->table.header.recordCount = 5;
  SetMark(*b, 3);
  SetMark(*b, 3);
  EXPECT_EQ(b->markedCount, 1u);
  ToggleMark(*b, 3);
  ToggleMark(*b, 3);
  ToggleMark(*b, 3);
  EXPECT_EQ(b->markedCount, 0u);
  // Mark-all leaves bits beyond the last record; once records are appended
  // and every mark is taken back, such a bit must not make the count wrap.
  MarkAll(*b);
  for (uint32_t r = 1; r <= 5; ++r) ToggleMark(*b, r);
  ASSERT_EQ(b->markedCount, 0u);
  b->table.header.recordCount = 9;
  ToggleMark(*b, 9);
  EXPECT_EQ(b->markedCount, 1u);
  EXPECT_TRUE(IsMarked(*b, 9));
  // A record beyond the set's capacity is never marked and never written.
  SetMark(*b, b->markCapacity + 1);
  EXPECT_FALSE(IsMarked(*b, b->markCapacity + 1));
  EXPECT_EQ(b->markedCount, 1u);
}

}  // namespace
