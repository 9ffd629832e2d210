// Imports a hostile table with its memo file (the input, written_tables.h)
// into a sound table the engine made: a copy of the source's own fields (in
// its version, or in another one and so the other layout) or a fixed list of
// every type, with 0, 1, 3 or 40 records. The control byte picks: bits 0-1
// the target's fields, bits 2-3 its version, bits 4-5 its records. After
// the import the table holds the records it had and the ones the outcome
// counts, every flag byte ' ' or '*', a header counting exactly the records
// of the file, memos that read back, and no scratch file; a complete import
// brought every source record, the deleted ones flagged so.
#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/memo_file.h"
#include "transfer/import_job.h"
#include "written_tables.h"

namespace {

constexpr uint32_t kRecords[4] = {0, 1, 3, 40};

// The source as the engine reads it: its records and the deleted ones.
struct SourceCounts {
  bool opens = false;
  uint32_t records = 0;
  uint32_t deleted = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!PutCase(c, data, size, 0, "s")) return 0;
  MemoryVolume& volume = c.volume;

  DbfTable source{};
  SourceCounts seen;
  seen.opens = !OpenFailed(OpenTable(source, "s.dbf", 1));
  for (uint32_t n = 1; seen.opens && n <= source.header.recordCount; ++n) {
    Require(ReadRecord(source, n) == kRecordOk);
    ++seen.records;
    if (source.recordBuffer[0] == kFlagDeleted) ++seen.deleted;
  }
  MakeChosenTable("t.dbf", c.input.control, seen.opens ? &source : nullptr, kRecords[(c.input.control >> 4) & 3]);
  CloseTable(source);

  DbfTable t{};
  Require(OpenHostile(t, "t.dbf"));
  const uint32_t start = t.header.recordCount;
  const uint8_t layout = ChoiceOf(t);
  uint32_t deletedBefore = 0;
  for (uint32_t n = 1; n <= start; ++n) {
    Require(ReadRecord(t, n) == kRecordOk);
    if (t.recordBuffer[0] == kFlagDeleted) ++deletedBefore;
  }
  const ImportJob job{"s.dbf", nullptr, "t.dbf"};
  ImportNote note;
  const JobOutcome outcome = RunImport(t, job, nullptr, &note);
  Require(outcome.code == kJobDone || outcome.code == kJobRefused || outcome.code == kJobFailed);
  Require(t.header.recordCount == start + outcome.count);
  CloseTable(t);

  ReadBackRules rules;
  rules.memosFrom = start + 1;
  rules.layout = layout;
  const ReadBackCounts back = ReadBack(volume, "t.dbf", rules);
  Require(back.records == start + outcome.count);
  if (outcome.code == kJobDone && outcome.count != 0) {
    Require(outcome.count == seen.records);
    Require(back.deleted == deletedBefore + seen.deleted);
  }
  Require(OtherFiles(volume, {"s.dbf", "s.DBT", "s.FPT", "t.dbf", "t.DBT", "t.FPT"}).empty());
  return 0;
}
