// Packs a hostile table with its memo file (the input, written_tables.h),
// opened for writing as a run opens it. A completed pack leaves a table that
// reads back with the engine, opened again, whose records are exactly the
// live ones in their order, each cut to the fields' bytes with the flag ' ',
// a header of the old length and bytes 12-31 counting exactly the records
// of the file, and the memo file byte for byte as it was. A pack that does
// not complete leaves both files byte for byte as they were. The table is
// open again in the layout it was read in. Neither leaves
// a temporary file.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/dbf_table.h"
#include "engine/memo_file.h"
#include "transfer/pack_job.h"
#include "written_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!OpenCase(c, data, size, 0, "t")) return 0;
  DbfTable& t = c.table;
  MemoryVolume& volume = c.volume;
  const MemoryVolume::Bytes& table = c.tableBytes;

  // The records the pack must keep, as it must write them.
  const uint32_t length = t.header.recordLength;
  uint32_t kept = 1;
  for (const FieldDesc* f = t.firstField; f; f = f->next) kept += f->length;
  MemoryVolume::Bytes live;
  uint32_t liveCount = 0;
  for (uint32_t n = 0; n < t.header.recordCount; ++n) {
    const uint8_t* record = table.data() + t.header.headerLength + static_cast<size_t>(n) * length;
    if (record[0] == kFlagDeleted) continue;
    live.push_back(kFlagLive);
    live.insert(live.end(), record + 1, record + kept);
    ++liveCount;
  }
  const uint32_t count = t.header.recordCount;

  PackResult result;
  const JobOutcome outcome = RunPack(t, PackJob{"t.dbf", 0, nullptr}, nullptr, &result);
  Require(!result.tableClosed);
  if (outcome.code == kJobDone) {
    Require(result.kept == liveCount && result.removed == count - liveCount);
    Require(t.header.recordCount == liveCount && t.file != kNoFile && ChoiceOf(t) == c.layout);
    CloseTable(t);
    ReadBackRules rules;
    rules.noDeleted = true;
    rules.layout = c.layout;
    ReadBack(volume, "t.dbf", rules);
    const MemoryVolume::Bytes packed = volume.Contents("t.dbf");
    const HeaderNumbers numbers = NumbersOf(packed);
    Require(numbers.headerLength == NumbersOf(table).headerLength && numbers.recordLength == kept);
    Require(std::memcmp(packed.data() + 12, table.data() + 12, 20) == 0);
    Require(MemoryVolume::Bytes(packed.begin() + numbers.headerLength,
                                packed.begin() + numbers.headerLength + live.size()) == live);
  } else {
    Require(outcome.code == kJobFailed || outcome.code == kJobRefused);
    Require(volume.Contents("t.dbf") == table);
    CloseTable(t);
  }
  if (!c.memoPath.empty()) Require(volume.Contents(c.memoPath) == c.memoBytes);
  Require(OtherFiles(volume, {"t.dbf", "t.DBT", "t.FPT"}).empty());
  return 0;
}
