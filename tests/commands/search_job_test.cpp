// The search, mark-all and unconfirmed replace jobs called with a SearchJob
// filled by hand on an open table, with no browse run: which record and field
// a search finds in each mode and view, what a mark-all marks, what a replace
// run writes, and how a failed read or write and a stop asked for by the
// progress end each job.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/replace_job.h"
#include "commands/search_job.h"
#include "commands/walk_steps.h"
#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine_test.h"
#include "other_program.h"
#include "shell/messages.h"

namespace {

// NAME C 10, CITY C 10, QTY N 5.
const char* const kNames[] = {"ann", "bob", "anna", "carl", "anne", "dan"};
const char* const kCities[] = {"oslo", "annecy", "paris", "rome", "lyon", "bern"};
const char* const kQuantities[] = {"    1", "   20", "  300", "   40", "    5", "   60"};

TableSpec People() {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 10}, {"CITY", 'C', 10}, {"QTY", 'N', 5}};
  for (int i = 0; i < 6; ++i)
    spec.records.push_back(RecordBytes().CText(kNames[i], 10).CText(kCities[i], 10).Text(kQuantities[i], 5));
  return spec;
}

// A job over the three fields with the ASCII upper-casing; the key as the
// browse run prepares it, upper-cased.
SearchJob Job(const char* key, int current, bool allColumns, uint32_t cursor = 1) {
  SearchJob job;
  job.cursor = cursor;
  std::snprintf(job.key, sizeof job.key, "%s", key);
  job.keyLength = static_cast<int>(std::strlen(key));
  for (int c = 0; c < 256; ++c) job.fold[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  job.fieldCount = 3;
  for (int i = 0; i < 3; ++i) job.fields[i] = static_cast<int16_t>(i);
  job.current = current;
  job.allColumns = allColumns;
  return job;
}

// A set with room for 64 records and the given ones marked.
struct Marks {
  uint16_t words[4] = {};
  MarkSet set{words, 64, 0};
  explicit Marks(const std::vector<uint32_t>& records) {
    for (uint32_t r : records) SetMark(set, r);
  }
  std::vector<uint32_t> Marked() const {
    std::vector<uint32_t> out;
    for (uint32_t r = 1; r <= 64; ++r)
      if (IsMarked(set, r)) out.push_back(r);
    return out;
  }
};

class SearchJobs : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OpenSpec(People());
  }
  // Every record's fields as the search reads them, "name city qty".
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= table.header.recordCount; ++r) {
      EXPECT_EQ(ReadRecord(table, r), kRecordOk);
      std::string line;
      for (uint32_t f = 0; f < 3; ++f) {
        SelectField(table, f);
        char text[kEditTextSize];
        FieldEditText(table, text);
        line += (f ? " " : "") + std::string(text);
      }
      out.push_back(line);
    }
    return out;
  }
};

struct FindCase {
  const char* what;
  const char* key;
  int current;  // the current column's place: 0 NAME, 1 CITY, 2 QTY
  bool allColumns, whole, invert;
  uint32_t cursor;
  uint16_t mode;
  std::vector<uint32_t> marks;
  bool markedOnly;
  uint32_t record;  // found, 0 none
  int field;
};

TEST_F(SearchJobs, FindsTheNextMatchInTheModeAndView) {
  const FindCase cases[] = {
      {"the current column, after the cursor record", "ANN", 0, false, false, false, 1, kSearchAll, {}, false, 3, 0},
      {"all columns: the cursor record's later columns, then the next records", "ANN", 0, true, false, false, 1,
       kSearchAll, {}, false, 2, 1},
      {"all columns from the last column go on with the next record", "ANN", 2, true, false, false, 2, kSearchAll,
       {}, false, 3, 0},
      {"the whole field", "ANNE", 0, false, true, false, 1, kSearchAll, {}, false, 5, 0},
      {"the whole field never takes a part", "ANN", 0, false, true, false, 1, kSearchAll, {}, false, 0, -1},
      {"a one-character wildcard", "B?B", 0, false, false, false, 1, kSearchAll, {}, false, 2, 0},
      {"a run wildcard", "C%L", 0, false, false, false, 1, kSearchAll, {}, false, 4, 0},
      {"not matching", "AN%", 0, false, false, true, 1, kSearchAll, {}, false, 2, 0},
      {"only marked records", "AN", 0, false, false, false, 1, kSearchMarked, {4, 5}, false, 5, 0},
      {"only unmarked records", "ANN", 0, false, false, false, 1, kSearchUnmarked, {3}, false, 5, 0},
      {"the marked-only view in the unmarked mode visits nothing", "ANN", 0, false, false, false, 1,
       kSearchUnmarked, {3, 5}, true, 0, -1},
      {"the marked-only view visits the marked records", "ANN", 0, false, false, false, 1, kSearchAll, {5}, true, 5,
       0},
      {"nothing after the last match", "ANN", 0, false, false, false, 5, kSearchAll, {}, false, 0, -1},
      {"a number column", "30", 2, false, false, false, 1, kSearchAll, {}, false, 3, 2},
      {"no current column finds nothing", "ANN", -1, false, false, false, 1, kSearchAll, {}, false, 0, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    SearchJob job = Job(c.key, c.current, c.allColumns, c.cursor);
    job.wholeField = c.whole;
    job.invert = c.invert;
    job.mode = c.mode;
    job.markedOnly = c.markedOnly;
    Marks marks(c.marks);
    const JobOutcome outcome = FindNextMatch(table, marks.set, job, nullptr);
    EXPECT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.count, c.record != 0 ? 1u : 0u);
    EXPECT_EQ(job.foundRecord, c.record);
    EXPECT_EQ(job.foundField, c.field);
    if (c.record != 0) {
      EXPECT_EQ(table.bufferedRecord, c.record) << "the record found stays buffered";
    }
  }
}

// Conditions filled by hand: a C value is its text (matched as a pattern by
// "="), an N value its number in the field's scale.
TEST_F(SearchJobs, FindsTheNextRecordThatMeetsTheConditions) {
  struct Case {
    const char* what;
    uint16_t combinator;
    const char* name;  // NAME = this, or nothing
    int64_t above;     // QTY > this, or -1
    uint32_t record;
  } cases[] = {
      {"a pattern on text", kCombineNone, "ann%", -1, 3},
      {"a number", kCombineNone, nullptr, 25, 3},
      {"both", kCombineAnd, "anne", 1, 5},
      {"either", kCombineOr, "dan", 100, 3},
      {"neither after the cursor", kCombineAnd, "bob", 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConditionArea area{};
    area.combinator = c.combinator;
    int which = 0;
    if (c.name) {
      area.conditionField[which] = 0;
      area.conditionOperator[which] = kOpEqual;
      std::memcpy(area.conditionValue[which], c.name, std::strlen(c.name));
      ++which;
    }
    if (c.above >= 0) {
      area.conditionField[which] = 2;
      area.conditionOperator[which] = kOpGreater;
      std::memcpy(area.conditionValue[which], &c.above, sizeof c.above);
    }
    SearchJob job = Job("", -1, false);
    job.conditions = &area;
    Marks none({});
    EXPECT_EQ(FindNextMatch(table, none.set, job, nullptr).count, c.record != 0 ? 1u : 0u);
    EXPECT_EQ(job.foundRecord, c.record);
    EXPECT_EQ(job.foundField, -1);
  }
}

TEST_F(SearchJobs, MarksAndUnmarksEveryMatchFromTheCursorRecord) {
  struct Case {
    const char* what;
    const char* key;
    bool allColumns, mark, markedOnly;
    uint32_t cursor;
    std::vector<uint32_t> before, after;
    uint32_t count, firstMiss;
  } cases[] = {
      {"mark in all columns", "ANN", true, true, false, 2, {}, {2, 3, 5}, 3, 4},
      {"mark keeps the marks there were", "DAN", false, true, false, 1, {2}, {2, 6}, 1, 1},
      {"unmark in the marked-only view visits the marked records", "ANN", false, false, true, 1, {1, 3, 4}, {4}, 2,
       4},
      {"unmark everywhere", "AN", false, false, false, 3, {1, 3, 5, 6}, {1}, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchJob job = Job(c.key, 0, c.allColumns, c.cursor);
    job.markedOnly = c.markedOnly;
    Marks marks(c.before);
    const JobOutcome outcome = MarkMatching(table, marks.set, job, c.mark, nullptr);
    EXPECT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(marks.Marked(), c.after);
    EXPECT_EQ(marks.set.count, c.after.size());
    EXPECT_EQ(job.firstMiss, c.firstMiss);
  }
}

// Dates are searched as the view mask shows them, whatever a walk keeps of
// their answers: over 70,000 records of distinct days (more than the walk
// has slots for), mark-all finds every 29 February and every day of 1999,
// as counted here day by day.
TEST_F(SearchJobs, EveryDistinctDateIsMatchedAsTheMaskShowsIt) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"WHEN", 'D', 8}};
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 1800, month = 1, day = 1;
  uint32_t leapDays = 0, of1999 = 0;
  for (int n = 0; n < 70000; ++n) {
    char stored[9];
    std::snprintf(stored, sizeof stored, "%04d%02d%02d", year, month, day);
    spec.records.push_back(RecordBytes().Text(stored, 8));
    leapDays += month == 2 && day == 29;
    of1999 += year == 1999;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (++day > monthDays[month - 1] + (month == 2 && leap)) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  CloseTable(table);
  OpenSpec(spec, "days.dbf");
  uint8_t mask[kCompiledMaskSize];
  table.dateMask = CompileMask("dd/mm/yyyy", mask);
  for (const auto& [key, expected] : {std::pair{"29/02", leapDays}, std::pair{"/1999", of1999}}) {
    SCOPED_TRACE(key);
    SearchJob job = Job(key, 0, false);
    job.fieldCount = 1;
    std::vector<uint16_t> words(70000 / 16 + 1);
    MarkSet marks{words.data(), 70000, 0};
    EXPECT_EQ(MarkMatching(table, marks, job, true, nullptr).count, expected);
  }
  EXPECT_EQ(leapDays, 46u);
  table.dateMask = nullptr;
}

TEST_F(SearchJobs, ReplaceRunWritesEveryMatch) {
  struct Case {
    const char* what;
    const char* key;
    const char* replacement;
    bool allColumns, resume;
    uint32_t cursor;
    uint16_t mode;
    std::vector<uint32_t> marks;
    uint32_t count;
    std::vector<std::string> texts;
  } cases[] = {
      {"all columns of every record", "ANN", "X", true, false, 1, kSearchAll, {}, 4,
       {"X oslo 1", "bob Xecy 20", "Xa paris 300", "carl rome 40", "Xe lyon 5", "dan bern 60"}},
      {"resumed at the cursor record's column", "ANN", "X", false, true, 3, kSearchAll, {}, 2,
       {"ann oslo 1", "bob annecy 20", "Xa paris 300", "carl rome 40", "Xe lyon 5", "dan bern 60"}},
      {"marked records only", "ANN", "X", true, false, 1, kSearchMarked, {2, 5}, 2,
       {"ann oslo 1", "bob Xecy 20", "anna paris 300", "carl rome 40", "Xe lyon 5", "dan bern 60"}},
      {"every match in a field", "N", "m", false, false, 1, kSearchAll, {}, 7,
       {"amm oslo 1", "bob annecy 20", "amma paris 300", "carl rome 40", "amme lyon 5", "dam bern 60"}},
      {"a wildcard in the replacement keeps the character it stands for", "?NN", "?-", false, false, 1, kSearchAll,
       {}, 3, {"a- oslo 1", "bob annecy 20", "a-a paris 300", "carl rome 40", "a-e lyon 5", "dan bern 60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseTable(table);
    OpenSpec(People());
    SearchJob job = Job(c.key, 0, c.allColumns, c.cursor);
    job.replacing = true;
    std::snprintf(job.replacement, sizeof job.replacement, "%s", c.replacement);
    job.mode = c.mode;
    Marks marks(c.marks);
    const JobOutcome outcome = ReplaceMatches(table, marks.set, job, c.resume, nullptr);
    EXPECT_EQ(outcome.code, kJobDone);
    EXPECT_EQ(outcome.count, c.count);
    CloseTable(table);
    ASSERT_EQ(OpenTable(table, Path("t.dbf").c_str(), 0), kOpenReadWrite);
    EXPECT_EQ(Texts(), c.texts);
  }
}

// A read that fails ends each job with error 2; a failed write stops the
// replace run without counting that record's replacements, and the file
// keeps the record as it was.
TEST_F(SearchJobs, FailedReadsAndWritesEndTheJobWithError2) {
  Marks none({});
  for (int job = 0; job < 3; ++job) {
    SCOPED_TRACE(job);
    SearchJob find = Job("DAN", 0, false);
    PlatFileRefresh(table.file);
    table.bufferedRecord = 0;
    PlatArmFault(kFaultRead, 1, kFaultFailAfter);
    const JobOutcome outcome = job == 0   ? FindNextMatch(table, none.set, find, nullptr)
                               : job == 1 ? MarkMatching(table, none.set, find, true, nullptr)
                                          : ReplaceMatches(table, none.set, find, false, nullptr);
    PlatDisarmFaults();
    EXPECT_EQ(outcome.code, kJobFailed);
    EXPECT_EQ(outcome.error, kErrRecord);
    EXPECT_EQ(outcome.count, 0u);
    EXPECT_EQ(find.foundRecord, 0u);
  }
  const Bytes before = Contents(Path("t.dbf"));
  SearchJob replace = Job("ANN", 0, true);
  replace.replacing = true;
  std::strcpy(replace.replacement, "X");
  // Record 1, the header with the run's first date, then record 2's write.
  PlatArmFault(kFaultWrite, 3, kFaultFailOnce);
  const JobOutcome outcome = ReplaceMatches(table, none.set, replace, false, nullptr);
  EXPECT_EQ(outcome.code, kJobFailed);
  EXPECT_EQ(outcome.error, kErrRecord);
  EXPECT_EQ(outcome.count, 1u) << "record 1's replacement";
  const Bytes after = Contents(Path("t.dbf"));
  const size_t record2 = table.header.headerLength + table.header.recordLength;
  EXPECT_EQ(Bytes(after.begin() + record2, after.end()), Bytes(before.begin() + record2, before.end()))
      << "record 2 and the ones after it as they were";
}

// Another program's record lock, of any family, refuses the replace run
// before anything is written; without one the run holds every family's
// locks from its first write to its last (another program takes none of
// them while each record is written), and they go with it.
TEST_F(SearchJobs, AReplaceRunHoldsTheTableLocksAndALockElsewhereRefusesIt) {
  const std::string path = Path("t.dbf");
  const Bytes before = Contents(path);
  const uint32_t headerLength = table.header.headerLength, recordLength = table.header.recordLength;
  Marks none({});
  SearchJob job = Job("ANN", 0, false);
  job.replacing = true;
  std::strcpy(job.replacement, "X");
  struct Watch {
    OtherProgram other;
    uint32_t headerLength, recordLength;
    int writes = 0, taken = 0;
  } watch{OtherProgram(path), headerLength, recordLength};
  for (int family = 0; family < OtherProgram::kFamilies; ++family) {
    SCOPED_TRACE(family);
    const uint64_t at = OtherProgram::RecordLockAt(family, 6, headerLength, recordLength);
    ASSERT_TRUE(PlatFileLock(watch.other.file, at, 1));
    const JobOutcome outcome = ReplaceMatches(table, none.set, job, false, nullptr);
    EXPECT_EQ(outcome.code, kJobRefused);
    EXPECT_EQ(outcome.error, kErrTableLocked);
    EXPECT_EQ(outcome.count, 0u);
    EXPECT_EQ(Contents(path), before);
    ASSERT_TRUE(PlatFileUnlock(watch.other.file, at, 1));
  }
  RecordObserver observer;
  observer.context = &watch;
  observer.before = [](void* context, const DbfTable&, uint32_t, const uint8_t*, const uint8_t*) {
    Watch& w = *static_cast<Watch*>(context);
    ++w.writes;
    w.taken += w.other.LocksTakenUpTo(6, w.headerLength, w.recordLength);
    return static_cast<int>(kRecordOk);
  };
  ASSERT_TRUE(AddRecordObserver(table, observer));
  const JobOutcome outcome = ReplaceMatches(table, none.set, job, false, nullptr);
  EXPECT_EQ(outcome.code, kJobDone);
  EXPECT_EQ(outcome.count, 3u);
  EXPECT_EQ(watch.writes, 3);
  EXPECT_EQ(watch.taken, 0) << "no record lock of any family while the run writes";
  EXPECT_EQ(watch.other.RecordLocksTaken(1, headerLength, recordLength), OtherProgram::kFamilies);
}

// A progress that asks the job to stop at its first step: what the job did
// up to there stays, and the count says so. Steps come in batches, so the
// table has more records than one batch. The replacement is the text itself,
// so that each run finds the same matches.
TEST_F(SearchJobs, AStopAskedForByTheProgressEndsEachJob) {
  TableSpec spec;
  spec.fields = {{"NAME", 'C', 10}};
  const uint32_t n = 3 * kWalkBatch;
  for (uint32_t r = 1; r <= n; ++r) spec.records.push_back(RecordBytes().CText(r == n ? "last" : "some", 10));
  CloseTable(table);
  OpenSpec(spec, "many.dbf");

  struct Seen {
    uint64_t total = 0, steps = 0, units = 0;
    bool stop = false;
  };
  auto progressOf = [](Seen& seen) {
    JobProgress progress;
    progress.context = &seen;
    progress.begin = [](void* context, const char*, uint64_t total) { static_cast<Seen*>(context)->total = total; };
    progress.step = [](void* context, uint64_t units) {
      Seen& s = *static_cast<Seen*>(context);
      ++s.steps;
      s.units += units;
      return s.stop;
    };
    return progress;
  };
  std::vector<uint16_t> words(n / 16 + 4);
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "run through");
    for (int kind = 0; kind < 3; ++kind) {
      Seen seen;
      seen.stop = stop;
      const JobProgress progress = progressOf(seen);
      std::fill(words.begin(), words.end(), 0);
      MarkSet marks{words.data(), static_cast<uint32_t>(words.size() * 16), 0};
      SearchJob job = Job(kind == 2 ? "SOME" : "LAST", 0, false);
      job.replacing = kind == 2;
      std::strcpy(job.replacement, "some");
      const JobOutcome outcome = kind == 0   ? FindNextMatch(table, marks, job, &progress)
                                 : kind == 1 ? MarkMatching(table, marks, job, true, &progress)
                                             : ReplaceMatches(table, marks, job, false, &progress);
      EXPECT_EQ(seen.total, kind == 0 ? n - 1 : n) << kind;
      EXPECT_LE(seen.units, seen.total) << kind;
      EXPECT_EQ(outcome.code, stop ? kJobCancelled : kJobDone) << kind;
      if (stop) {
        EXPECT_EQ(seen.steps, 1u) << kind;
        EXPECT_EQ(job.foundRecord, 0u);
        EXPECT_EQ(marks.count, 0u);
        EXPECT_EQ(outcome.count, kind == 2 ? kWalkBatch - 1 : 0u) << "the records before the stop were replaced";
      } else {
        EXPECT_EQ(job.foundRecord, kind == 0 ? n : 0u);
        EXPECT_EQ(marks.count, kind == 1 ? 1u : 0u);
        EXPECT_EQ(outcome.count, kind == 0 ? 1u : kind == 1 ? 1u : n - 1);
      }
    }
  }
}

}  // namespace
