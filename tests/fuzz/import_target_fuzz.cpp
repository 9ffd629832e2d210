// Imports a sound table the engine made into a hostile table with its memo
// file (the input, written_tables.h), opened for writing. The source is a
// copy of the hostile table's own fields (in its version, or in another one
// and so the other layout) or a fixed list of every type, with 1, 3 or 24
// records. The control byte picks: bits 0-1 the source's fields, bits 2-3
// its version, bits 4-5 its records. After the import the table counts the
// records it had and the ones the outcome counts, never more than the file
// holds; the new records have flag bytes ' ' or '*' and memos that read back;
// no scratch file is left; a complete import brought every source record,
// the deleted ones flagged so.
#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/memo_file.h"
#include "transfer/import_job.h"
#include "written_tables.h"

namespace {

constexpr uint32_t kRecords[4] = {1, 3, 24, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!OpenCase(c, data, size, 0, "t")) return 0;
  DbfTable& t = c.table;
  const SoundTable source = MakeChosenTable("s.dbf", c.input.control, &t, kRecords[(c.input.control >> 4) & 3]);
  const uint32_t deletedInSource = source.records / 3;

  const uint32_t start = t.header.recordCount;
  const ImportJob job{"s.dbf", nullptr, "t.dbf"};
  ImportNote note;
  const JobOutcome outcome = RunImport(t, job, nullptr, &note);
  Require(outcome.code == kJobDone || outcome.code == kJobRefused || outcome.code == kJobFailed);
  Require(note.sourceMessage == 0);
  Require(t.header.recordCount == start + outcome.count);
  CloseTable(t);

  ReadBackRules rules;
  rules.soundFlagsFrom = start + 1;
  rules.memosFrom = start + 1;
  rules.layout = c.layout;
  rules.countIsFile = false;
  rules.countHeld = outcome.count > 0;
  const ReadBackCounts back = ReadBack(c.volume, "t.dbf", rules);
  Require(back.records == start + outcome.count);
  if (outcome.code == kJobDone && outcome.count != 0) {
    Require(outcome.count == source.records);
    Require(back.deleted == deletedInSource);
  }
  Require(OtherFiles(c.volume, {"s.dbf", "s.DBT", "s.FPT", "t.dbf", "t.DBT", "t.FPT"}).empty());
  return 0;
}
