// The observers of a table's record writes: told before each record write or
// append with the record as the file holds it and as it will be, after it
// was written, and of appends taken back after the cut; a refusal writes
// nothing and is the write's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine_test.h"

namespace {

struct Seen {
  std::vector<std::string> calls;  // "before 2 was|now", "after 2 was|now"
  int answer = kRecordOk;          // what before answers
};

std::string Bytes2(const DbfTable& t, const uint8_t* bytes) {
  return bytes ? std::string(reinterpret_cast<const char*>(bytes) + 1, t.header.recordLength - 1) : "-";
}

RecordObserver Watching(Seen& seen) {
  RecordObserver o;
  o.context = &seen;
  o.before = [](void* c, const DbfTable& t, uint32_t n, const uint8_t* was, const uint8_t* now) {
    auto& s = *static_cast<Seen*>(c);
    s.calls.push_back("before " + std::to_string(n) + " " + Bytes2(t, was) + "|" + Bytes2(t, now));
    return s.answer;
  };
  o.after = [](void* c, const DbfTable& t, uint32_t n, const uint8_t* was, const uint8_t* now) {
    static_cast<Seen*>(c)->calls.push_back("after " + std::to_string(n) + " " + Bytes2(t, was) + "|" + Bytes2(t, now));
  };
  return o;
}

class RecordObservers : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TableSpec spec;
    spec.version = 0x03;
    spec.standard = true;
    spec.fields = {{"NAME", 'C', 4}};
    spec.records = {RecordBytes().Text("ann", 4), RecordBytes().Text("bob", 4)};
    OpenSpec(spec);
  }
  void Rename(uint32_t n, const char* name) {
    ASSERT_EQ(ReadRecord(table, n), kRecordOk);
    SelectField(table, 0);
    SetFieldText(table, name);
  }
};

TEST_F(RecordObservers, AreToldOfEveryWriteAndAppendBeforeAndAfter) {
  Seen first, second;
  ASSERT_TRUE(AddRecordObserver(table, Watching(first)));
  ASSERT_TRUE(AddRecordObserver(table, Watching(second)));
  Seen third;
  EXPECT_FALSE(AddRecordObserver(table, Watching(third))) << "two at the most";
  Rename(2, "cy");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  const std::vector<std::string> expected = {"before 2 bob |cy  ", "after 2 bob |cy  ", "before 3 -|cy  ",
                                             "after 3 -|cy  "};
  EXPECT_EQ(first.calls, expected);
  EXPECT_EQ(second.calls, expected);
  // The count goes to the file, and the append's locks with it: on Windows
  // a write of this handle does not pass the locks it holds itself.
  FlushHeader(table);
  RemoveRecordObserver(table, &first);
  Rename(1, "dee");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  EXPECT_EQ(first.calls.size(), 4u) << "removed";
  EXPECT_EQ(second.calls.back(), "after 1 ann |dee ");
  // Appends taken back are told as gone once cut, the last first.
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  ASSERT_EQ(AppendRecord(table), kRecordOk);
  const size_t told = second.calls.size();
  ASSERT_EQ(TruncateRecords(table, 3), kRecordOk);
  EXPECT_EQ(std::vector<std::string>(second.calls.begin() + static_cast<long>(told), second.calls.end()),
            (std::vector<std::string>{"after 5 dee |-", "after 4 dee |-"}));
  EXPECT_EQ(Contents(Path("t.dbf")).size(), table.header.headerLength + 3u * table.header.recordLength + 1);
}

TEST_F(RecordObservers, ARefusalWritesNothingAndIsTheAnswer) {
  Seen refusing;
  refusing.answer = kRecordLocked;
  ASSERT_TRUE(AddRecordObserver(table, Watching(refusing)));
  const Bytes before = Contents(Path("t.dbf"));
  Rename(1, "eve");
  EXPECT_EQ(WriteRecord(table), kRecordLocked);
  EXPECT_EQ(AppendRecord(table), kRecordLocked);
  CloseTable(table);
  EXPECT_EQ(Contents(Path("t.dbf")), before);
  EXPECT_EQ(refusing.calls, (std::vector<std::string>{"before 1 ann |eve ", "before 3 -|eve "}));
}

}  // namespace
