// Conditions on every field type the condition search converts, with values
// at the edges of each type, and the four combinators: one table of
// {field, operator, typed value, which of the five records meet it}.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "browse_unit.h"
#include "commands/condition.h"
#include "engine/date_text.h"
#include "table_bytes.h"

namespace {

enum Field : uint16_t {
  kName, kAmount, kBig, kRate, kCode, kPrice, kSeen, kBorn, kStamp, kWhen, kFlag, kMemo, kPicture
};

// The local time 2017-07-14 02:40:00 as a B field stores it.
double SeenTime() {
  PlatLocalTime lt{2017, 7, 14, 2, 40, 0};
  int64_t seconds = 0;
  PlatSecondsFromLocalTime(&lt, &seconds);
  return static_cast<double>(seconds);
}

uint32_t JulianDay(uint16_t year, uint16_t month, uint16_t day) {
  DateTimeParts st;
  st.year = year, st.month = month, st.day = day;
  return DayNumber(st) + kJulianDayOffset;
}

TableSpec Types() {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 12}, {"AMOUNT", 'N', 10, 2}, {"BIG", 'N', 8}, {"RATE", 'F', 8, 3},
                 {"CODE", 'I', 4},  {"PRICE", 'Y', 8},      {"SEEN", 'B', 8}, {"BORN", 'D', 8},
                 {"STAMP", 'T', 8}, {"WHEN", 'T', 14},      {"FLAG", 'L', 1}, {"MEMO", 'M', 10},
                 {"PIC", 'G', 10}};
  const double seen = SeenTime();
  const struct {
    const char* name;
    const char* amount;
    int64_t big;
    const char* rate;
    int32_t code;
    int64_t price;
    double seen;
    const char* born;
    uint32_t day, milliseconds;
    const char* when;
    const char* flag;
    int64_t memo;
  } rows[] = {
      {"Johnson", "     10.50", 12345, "  -1.500", INT32_MIN, INT64_MAX, seen, "20141231",
       JulianDay(2024, 1, 31), 36000000, "20141231235959", "T", 5},
      {"John", "  -9999.99", INT64_MIN, "9999.999", INT32_MAX, INT64_MIN, std::nan(""), "        ",
       JulianDay(2024, 1, 31), 0, "              ", "F", 0},
      {"Karl", "          ", 0, "        ", 0, 0, 0.0, "20150101", 0, 0, "20150101000000", " ", 12},
      {"J", "     10.49", INT64_MAX, "   0.001", -1, 10000, seen + 1, "20000229", JulianDay(2024, 2, 1), 0,
       "20141231235958", "T", 5},
      {"Johnny", "9999999.99", -1, "-999.999", 1, -1, -1.0, "19000101", JulianDay(2024, 1, 30), 86399999,
       "20141231      ", "F", INT32_MAX},
  };
  for (const auto& r : rows)
    spec.records.push_back(RecordBytes()
                               .CText(r.name, 12)
                               .Text(r.amount, 10)
                               .I64(r.big)
                               .Text(r.rate, 8)
                               .I32(r.code)
                               .I64(r.price)
                               .F64(r.seen)
                               .Text(r.born, 8)
                               .Le(r.day, 4)
                               .Le(r.milliseconds, 4)
                               .Text(r.when, 14)
                               .Text(r.flag, 1)
                               .I64(r.memo)
                               .Fill(2, 0)
                               .Text("1", 10));
  return spec;
}

class Conditions : public BrowseUnit {
 protected:
  void SetUp() override {
    BrowseUnit::SetUp();
    const Bytes bytes = TableBytes(Types());
    const std::string path = (folder / "types.dbf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    ASSERT_FALSE(OpenFailed(OpenTable(b->table, path.c_str(), 0)));
    CompileMask("dd/mm/yyyy", compiledMasks[kMaskDate]);
    CompileMask("dd/mm/yyyy-hh:mi:se", compiledMasks[kMaskDateTime]);
    b->search.maskChars[0] = '?';
    b->search.maskChars[1] = '%';
  }
  void TearDown() override {
    CloseTable(b->table);
    BrowseUnit::TearDown();
  }

  void Set(int which, uint16_t field, uint16_t op, const char* value) {
    b->condition.conditionField[which] = field;
    b->condition.conditionOperator[which] = op;
    std::snprintf(b->condition.conditionText[which], kTextMax, "%s", value);
    ConvertConditionValue(*b, which);
  }
  // '1' for every record that meets the conditions, '0' for the others.
  std::string Meets() {
    std::string out;
    for (uint32_t r = 1; r <= RecordCount(*b); ++r) {
      EXPECT_EQ(ReadRecord(b->table, r), kRecordOk);
      out += EvaluateConditions(b->table, b->condition, b->search.maskChars[0], b->search.maskChars[1]) ? '1' : '0';
    }
    return out;
  }
};

struct Case {
  uint16_t field;
  uint16_t op;
  const char* value;
  const char* meets;  // records 1 … 5
};

TEST_F(Conditions, EachOperatorOnEachType) {
  char seen[32];
  {
    PlatLocalTime lt{};
    PlatLocalTimeFromSeconds(static_cast<int64_t>(SeenTime()), &lt);
    std::snprintf(seen, sizeof seen, "%04d-%02d-%02d %02d:%02d:%02d", lt.year, lt.month, lt.day, lt.hour, lt.minute,
                  lt.second);
  }
  const Case cases[] = {
      // Text: "=" is a wildcard pattern over the whole text; the order
      // operators compare over the value's characters only.
      {kName, kOpEqual, "%son", "10000"},
      {kName, kOpEqual, "J?hn", "01000"},
      {kName, kOpNotEqual, "J?hn", "10111"},
      {kName, kOpGreater, "Jo", "00100"},
      {kName, kOpGreaterEqual, "Jo", "11101"},
      {kName, kOpLess, "Jo", "00010"},
      {kName, kOpLessEqual, "Jo", "11011"},
      {kName, kOpEqual, "", "00000"},
      {kName, kOpGreater, "", "00000"},
      {kName, kOpGreaterEqual, "", "11111"},
      {kName, kOpEqual, "%", "11111"},
      // N with decimals: the value scaled like the field; blank reads as 0.
      {kAmount, kOpGreaterEqual, "10.5", "10001"},
      {kAmount, kOpEqual, "", "00100"},
      {kAmount, kOpLess, "-9999.98", "01000"},
      {kAmount, kOpLessEqual, "9999999.99", "11111"},
      // N of length 8 (binary) at the ends of 64 bits; a longer value saturates.
      {kBig, kOpEqual, "-9223372036854775808", "01000"},
      {kBig, kOpGreater, "9223372036854775806", "00010"},
      {kBig, kOpEqual, "99999999999999999999", "00010"},
      {kBig, kOpLess, "0", "01001"},
      // F.
      {kRate, kOpEqual, "-1.5", "10000"},
      {kRate, kOpGreater, "9999.998", "01000"},
      {kRate, kOpLessEqual, "-999.999", "00001"},
      {kRate, kOpNotEqual, "", "11011"},
      // I at the ends of 32 bits.
      {kCode, kOpEqual, "-2147483648", "10000"},
      {kCode, kOpGreaterEqual, "2147483647", "01000"},
      {kCode, kOpLess, "0", "10010"},
      {kCode, kOpNotEqual, "0", "11011"},
      // Y in units of 1/10000.
      {kPrice, kOpEqual, "922337203685477.5807", "10000"},
      {kPrice, kOpEqual, "1", "00010"},
      {kPrice, kOpLess, "-922337203685477.5807", "01000"},
      {kPrice, kOpGreater, "0", "10010"},
      // B: the local time as shown, or a number of seconds; NaN is equal to
      // nothing.
      {kSeen, kOpEqual, seen, "10000"},
      {kSeen, kOpGreater, seen, "00010"},
      {kSeen, kOpNotEqual, seen, "01111"},
      {kSeen, kOpEqual, "0", "00100"},
      {kSeen, kOpLess, "0", "00001"},
      // D: typed through the date mask, compared as the stored text.
      {kBorn, kOpEqual, "31/12/2014", "10000"},
      {kBorn, kOpGreater, "31/12/2014", "00100"},
      {kBorn, kOpLess, "31/12/2014", "01011"},
      {kBorn, kOpEqual, "29/02/2000", "00010"},
      {kBorn, kOpEqual, "", "01000"},
      // T of length 8: day first, then the milliseconds.
      {kStamp, kOpEqual, "31/01/2024-10:00:00", "10000"},
      {kStamp, kOpLess, "31/01/2024-10:00:00", "01101"},
      {kStamp, kOpGreater, "31/01/2024-10:00:00", "00010"},
      // T of another length: fourteen digits.
      {kWhen, kOpEqual, "31/12/2014-23:59:59", "10000"},
      {kWhen, kOpLess, "31/12/2014-23:59:59", "01011"},
      {kWhen, kOpGreaterEqual, "01/01/2015-00:00:00", "00100"},
      // L and M as text.
      {kFlag, kOpEqual, "T", "10010"},
      {kFlag, kOpNotEqual, "T", "01101"},
      {kMemo, kOpEqual, "#5", "10010"},
      {kMemo, kOpEqual, "", "01000"},
      {kMemo, kOpEqual, "#2147483647", "00001"},
      // G never holds, whatever the operator.
      {kPicture, kOpEqual, "%", "00000"},
      {kPicture, kOpNotEqual, "x", "00000"},
  };
  for (const Case& c : cases) {
    b->condition.combinator = kCombineNone;
    Set(0, c.field, c.op, c.value);
    EXPECT_EQ(Meets(), c.meets) << "field " << c.field << OperatorText(c.op) << " \"" << c.value << '"';
  }
}

// N values some programs leave that are no number: an overflow of '*' and a
// decimal comma, in this system's layout and in the standard one.
TEST_F(Conditions, AValueThatIsNoNumberMeetsNoOrderAndShowsItsTextToEqual) {
  for (const bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "standard" : "system");
    CloseTable(b->table);
    TableSpec spec;
    spec.standard = standard;
    spec.fields = {{"QTY", 'N', 6, 1}};
    for (const char* v : {"  12.0", "******", "  1,5 ", "      ", "  -2.0"}) spec.records.push_back(RecordBytes().Text(v, 6));
    const Bytes bytes = TableBytes(spec);
    const std::string path = (folder / "odd.dbf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    ASSERT_FALSE(OpenFailed(OpenTable(b->table, path.c_str(), 0)));
    ASSERT_EQ(b->table.layout, standard ? kLayoutStandard : kLayoutSystem);
    const Case cases[] = {
        {0, kOpEqual, "0", "00010"},       // the blank value is 0; "******" is not
        {0, kOpEqual, "12", "10000"},
        {0, kOpNotEqual, "12", "01111"},   // neither odd value is 12
        {0, kOpGreaterEqual, "-100", "10011"},
        {0, kOpLess, "100", "10011"},
        {0, kOpLessEqual, "0", "00011"},
        {0, kOpEqual, "1,5", "00100"},     // found by its text
        {0, kOpNotEqual, "1,5", "11011"},
    };
    for (const Case& c : cases) {
      b->condition.combinator = kCombineNone;
      Set(0, c.field, c.op, c.value);
      EXPECT_EQ(Meets(), c.meets) << OperatorText(c.op) << " \"" << c.value << '"';
    }
  }
}

TEST_F(Conditions, Combinators) {
  // Condition 1 holds for records 1, 2, 4, 5; condition 2 for 1 and 4.
  Set(0, kName, kOpEqual, "J%");
  Set(1, kCode, kOpLess, "0");
  const struct {
    uint16_t combinator;
    const char* meets;
  } cases[] = {
      {kCombineNone, "11011"}, {kCombineAnd, "10010"}, {kCombineOr, "11011"},
      {kCombineXor, "01001"},  {kCombineNxo, "10110"}, {7, "00000"},
  };
  for (const auto& c : cases) {
    b->condition.combinator = c.combinator;
    EXPECT_EQ(Meets(), c.meets) << CombinatorText(c.combinator);
  }
  // Both false: NXO holds.
  Set(0, kName, kOpEqual, "Nobody");
  Set(1, kCode, kOpGreater, "2147483647");
  b->condition.combinator = kCombineNxo;
  EXPECT_EQ(Meets(), "11111");
}

}  // namespace
