// The search's shortcuts against the plain readings, over records of random
// bytes in fields of every type, read in this system's layout and in the
// standard one: the text read in place equals FieldEditText; a formatted
// value's text holds only its alphabet's bytes; and a record the screen
// turns away has no field that matches, with dates shown as stored and
// through view masks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "browse_unit.h"
#include "commands/match_text.h"
#include "commands/search.h"
#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine/table_layout.h"
#include "screen/columns.h"
#include "screen/screen_buffer.h"
#include "table_bytes.h"

namespace {

TableSpec AllTypes() {
  TableSpec spec;
  spec.fields = {{"C", 'C', 14},     {"N", 'N', 6, 1},    {"N8", 'N', 8},     {"I", 'I', 4},
                 {"B", 'B', 8},      {"M", 'M', 10},      {"D", 'D', 8},      {"L", 'L', 1},
                 {"Y", 'Y', 8},      {"H", '#', 5},       {"F", 'F', 6, 2},   {"V", 'V', 6},
                 {"T8", 'T', 8},     {"T", 'T', 14},      {"G", 'G', 4},      {"LONGC", 'C', 600},
                 {"LONGN", 'N', 520}};
  return spec;
}

// The standard layout has no number wider than 255 bytes: its last field
// stands in for the long N with a long text of 520.
TableSpec AllStandardTypes() {
  TableSpec spec = AllTypes();
  spec.fields.back() = {"LONGT", 'C', 520};
  spec.standard = true;
  return spec;
}

class SearchShortcuts : public BrowseUnit, public ::testing::WithParamInterface<bool> {
 protected:
  bool Standard() const { return GetParam(); }
  void SetUp() override {
    BrowseUnit::SetUp();
    TableSpec spec = Standard() ? AllStandardTypes() : AllTypes();
    uint16_t length = 1;
    for (const FieldSpec& f : spec.fields) length = static_cast<uint16_t>(length + f.length);
    std::mt19937 random(11);
    // Bytes that make texts, blanks, zero bytes, wildcards and the rest.
    const char pool[] = "AbCd  \0\0019-.%?#:TIME";
    for (int r = 0; r < 400; ++r) {
      Bytes record(length);
      for (uint8_t& byte : record)
        byte = random() % 4 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(pool[random() % (sizeof pool - 1)]);
      record[0] = ' ';
      if (r % 3 == 0) {
        // A valid time in B (after C 14, N 6, N 8 and I 4).
        const double seconds = 1e9 + r * 987654.25;
        std::memcpy(record.data() + 1 + 14 + 6 + 8 + 4, &seconds, 8);
      }
      if (r % 3 == 1) {
        // A valid date in D (after M 10).
        std::memcpy(record.data() + 1 + 14 + 6 + 8 + 4 + 8 + 10, r % 2 ? "20170729" : "20240229", 8);
      }
      if (r < 20) {
        // Long texts without zero bytes: these fields read as the placeholder.
        const size_t longC = length - 600 - 520;
        std::fill(record.begin() + static_cast<long>(longC), record.end(), 'x');
        record[longC] = 590 >> 8;
        record[longC + 1] = 590 & 0xFF;
      }
      spec.records.push_back(record);
    }
    const Bytes bytes = TableBytes(spec);
    const std::string path = (folder / "all.dbf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    ASSERT_FALSE(OpenFailed(OpenTableAs(b->table, path.c_str(), 0, Standard() ? kLayoutForceStandard : kLayoutForceSystem)));
    b->screenWidth = 2000;
    ASSERT_TRUE(BuildColumns(*b));
    UseScreenBlock(*b, NewScreenBlock(2000, 3), 2000, 3);  // one grid row: the cursor on record 1
    b->rowMap[0] = 1;
    b->search.maskChars[0] = '?';
    b->search.maskChars[1] = '%';
  }
  void TearDown() override {
    CloseTable(b->table);
    BrowseUnit::TearDown();
  }
  void Key(const std::string& key) {
    std::snprintf(b->search.searchText, kTextMax, "%s", key.c_str());
    std::snprintf(b->search.searchKey, kTextMax, "%s", key.c_str());
    b->search.searchLength = static_cast<int16_t>(key.size());
  }
};

std::string Seen(const MatchText& m) {
  std::string text(reinterpret_cast<const char*>(m.bytes), static_cast<size_t>(m.length));
  if (m.zeroIsBlank)
    for (char& c : text)
      if (c == 0) c = ' ';
  return text;
}

TEST_P(SearchShortcuts, TextInPlaceIsTheEditText) {
  for (uint32_t r = 1; r <= RecordCount(*b); ++r) {
    ASSERT_EQ(ReadRecord(b->table, r), kRecordOk);
    for (uint32_t i = 0; i < b->table.fieldCount; ++i) {
      b->table.currentField = FieldAt(b->table, i);
      char edit[kEditTextSize], buffer[kEditTextSize];
      const uint32_t n = FieldEditText(b->table, edit);
      EXPECT_EQ(Seen(FieldMatchText(b->table, buffer)), std::string(edit, n))
          << "record " << r << " field " << b->table.currentField->name;
    }
  }
}

TEST_P(SearchShortcuts, FormattedTextsHoldOnlyTheirAlphabet) {
  const double doubles[] = {0.0, -1.0, 1e20, std::nan(""), 1.5e9, 32536850399.0, -0.5, 2e9, -1e-300,
                            -std::numeric_limits<double>::infinity(), -std::nan("")};
  const int64_t integers[] = {0, -1, INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX, 1234567890123};
  ASSERT_EQ(ReadRecord(b->table, 1), kRecordOk);
  // The standard layout's N of length 8 and its memo reference are shown as
  // stored; its B is a double.
  const std::vector<const char*> formatted =
      Standard() ? std::vector<const char*>{"I", "B", "Y", "T8"} : std::vector<const char*>{"N8", "I", "B", "M", "Y", "T8"};
  for (const char* name : formatted) {
    uint32_t index = 0;
    while (std::strcmp(FieldAt(b->table, index)->name, name) != 0) ++index;
    FieldDesc* f = FieldAt(b->table, index);
    b->table.currentField = f;
    const char* alphabet = FormattedAlphabet(f->form);
    ASSERT_NE(alphabet, nullptr) << name;
    for (size_t k = 0; k < 2 * std::size(doubles); ++k) {
      uint8_t* bytes = b->table.recordBuffer + f->offset;
      if (f->type == 'B') {
        const double d = doubles[k % std::size(doubles)];
        std::memcpy(bytes, &d, 8);
      } else {
        const int64_t v = integers[k % std::size(integers)];
        std::memcpy(bytes, &v, f->length < 8 ? f->length : 8);
      }
      char text[kEditTextSize];
      FieldEditText(b->table, text);
      EXPECT_EQ(std::strspn(text, alphabet), std::strlen(text)) << name << ": " << text;
      if (f->form != kFormDoubleTime) continue;
      // A time in its shape, digits where the shape has '0', or the invalid text.
      bool shaped = std::strlen(text) == std::strlen(kTimeShape);
      for (size_t i = 0; shaped && kTimeShape[i]; ++i)
        shaped = kTimeShape[i] == '0' ? text[i] >= '0' && text[i] <= '9' : text[i] == kTimeShape[i];
      EXPECT_TRUE(shaped || std::strcmp(text, kInvalidTimeText) == 0) << text;
    }
  }
  for (const char* name : {"C", "N", "D", "F", "L"}) {
    uint32_t index = 0;
    while (std::strcmp(FieldAt(b->table, index)->name, name) != 0) ++index;
    EXPECT_EQ(FormattedAlphabet(FieldAt(b->table, index)->form), nullptr) << name << " is shown as stored";
  }
}

// Keys taken from the field texts themselves and made up, with wildcards:
// the fields found in a screened record, or with formatted values passed
// over when the key cannot occur in them, are the fields found when every
// text is matched; and the screen does turn records away.
TEST_P(SearchShortcuts, TheScreenNeverChangesWhatMatches) {
  const std::string keys[] = {"AB",  "CD",     "B?D",  "A%D",   "9-",  "#1",   "TIME",  "%A",    "  A",
                              "D ",  "?A?",    "QQ",   ":",     "1.",  "A%%C", "-9",    "%",     "BCD",
                              "EDIT", "long%it", "2017-07", "59:5", "20175", "INVALID", "-1?-", "200", "0:0",
                              "29/07", "/2017", "29.02", "GEN", "NAN", "E+", "IN"};
  int turnedAway = 0, matches = 0, onesSpokenFor = 0;
  uint8_t dateMask[kCompiledMaskSize], dateTimeMask[kCompiledMaskSize];
  CompileMask("dd/mm/yyyy", dateMask);
  CompileMask("dd.mm.yyyy hh:mi", dateTimeMask);
  for (int pass = 0; pass < 4; ++pass) {
    const bool whole = pass % 2 != 0;
    b->table.dateMask = pass < 2 ? nullptr : dateMask;
    b->table.dateTimeMask = pass < 2 ? nullptr : dateTimeMask;
    for (const std::string& key : keys) {
      Key(key);
      b->flags = whole ? uint32_t{SearchWholeField} : 0u;
      SearchJob job;
      FillSearchJob(*b, kSearchAll, job);
      job.allColumns = true;
      TextSearch plain, screened, unfiltered;
      PrepareTextSearch(job, &plain);
      PrepareTextSearch(job, &screened);
      PrepareTextSearch(job, &unfiltered);
      unfiltered.fitsNumber = unfiltered.fitsTime = true;
      PlanRecordScreen(b->table, screened, job);
      for (uint32_t r = 1; r <= RecordCount(*b); ++r) {
        ASSERT_EQ(ReadRecord(b->table, r), kRecordOk);
        screened.recordPasses = RecordMayMatch(b->table, screened);
        turnedAway += !screened.recordPasses;
        for (int i = 0; i < job.fieldCount; ++i) {
          const int field = job.fields[i];
          MatchPoint expectedPoint, point;
          const bool expected = MatchField(b->table, plain, expectedPoint, field);
          matches += expected;
          EXPECT_EQ(MatchField(b->table, screened, point, field), expected)
              << "key " << key << " record " << r << " field " << field;
          EXPECT_EQ(point.start, expectedPoint.start) << "key " << key << " record " << r << " field " << field;
          EXPECT_EQ(point.length, expectedPoint.length) << "key " << key << " record " << r << " field " << field;
          EXPECT_EQ(MatchField(b->table, unfiltered, job.match, field), expected)
              << "formatted text passed over: key " << key << " record " << r << " field " << field;
        }
      }
      // A walk over one column passes over a failing record whole when the
      // screen speaks for that column: its field never matches then.
      job.allColumns = false;
      for (job.current = 0; job.current < job.fieldCount; ++job.current) {
        PlanRecordScreen(b->table, screened, job);
        if (!screened.screenSpeaksForAll) continue;
        ++onesSpokenFor;
        for (uint32_t r = 1; r <= RecordCount(*b); ++r) {
          ASSERT_EQ(ReadRecord(b->table, r), kRecordOk);
          if (!RecordMayMatch(b->table, screened)) {
            EXPECT_FALSE(MatchField(b->table, plain, job.match, job.fields[job.current])) << "key " << key << " record " << r;
          }
        }
      }
    }
  }
  EXPECT_GT(turnedAway, 0);
  EXPECT_GT(matches, 0);
  EXPECT_GT(onesSpokenFor, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SearchShortcuts, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Standard" : "System"; });

}  // namespace
