// The three record walks, their preparation, the run's failures and the
// sort state of a sorted walk, which lives in the run record from the
// preparation to EndExportWalk.
#include "transfer/export_walk.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_heap.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "transfer/export_values.h"
#include "transfer/sort_keys.h"

namespace {

// Entries carry the record itself unless that leaves room for fewer than
// this many entries in memory: handing records out in key order then reads
// nothing from the table again.
constexpr uint32_t kCarryLeast = 64;
// A run holds at least this many entries, whatever memory the job allows.
constexpr uint32_t kRunLeast = 2;
// The progress is asked to stop about 256 times over an export, and at
// least every 65536 records (a few milliseconds): on the screen each
// question costs a console query and a yield.
constexpr uint32_t kStepsPerExport = 256;
constexpr uint32_t kStepEveryMax = 65536;

// Reports units to the progress every stepEvery records; true when it asks
// to stop (the outcome is then kJobCancelled).
bool Step(ExportRun& run, uint32_t units) {
  WalkState& w = run.walk;
  w.pending += units;
  if (w.pending < w.stepEvery) return false;
  const uint32_t reported = w.pending;
  w.pending = 0;
  if (!JobStep(run.progress, reported)) return false;
  run.outcome.code = kJobCancelled;
  return true;
}

// The walk's 0 after a failure.
int Failed(ExportRun& run, int error) {
  FailExport(run, error);
  return 0;
}

// The walk's 0 after a spill file failed.
int SpillFailed(ExportRun& run) {
  const SortRuns& r = run.walk.runs;
  char name[kRewritePathMax];
  std::memcpy(name, r.failedFile, sizeof name);
  FailExportFile(run, name, WriteFailureMessage(r.diskFull));
  return 0;
}

bool Skipped(const ExportRun& run) { return run.job.skipDeleted && run.table.recordBuffer[0] == '*'; }

uint32_t RecordCountOf(const ExportRun& run) { return run.table.header.recordCount; }

// The next candidate after record r (selected records or all), 0 when none.
uint32_t NextCandidate(const ExportRun& run, uint32_t r) {
  const uint32_t n = RecordCountOf(run);
  if (r >= n) return 0;
  const RecordSelection& selection = run.job.selection;
  return selection.words ? NextSelected(selection, r + 1, n) : r + 1;
}

void BuildEntry(const ExportRun& run, uint32_t record, uint8_t* entry) {
  const WalkState& w = run.walk;
  uint8_t* at = entry;
  for (uint32_t k = 0; k < w.keyCount; ++k) {
    PutKeySlot(run.table, *w.keys[k], w.descending[k], run.job.keyRanks, at);
    at += KeySlotWidth(*w.keys[k]);
  }
  for (int i = 3; i >= 0; --i, record >>= 8) at[i] = static_cast<uint8_t>(record);
  if (w.carry) std::memcpy(at + 4, run.table.recordBuffer, run.table.header.recordLength);
}

uint32_t EntryRecord(const WalkState& w, const uint8_t* entry) {
  const uint8_t* p = entry + w.keyBytes - 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads every candidate once and sorts the entries. True when the hand-out
// can start; false when the walk has ended (a stop, or a failure).
bool Collect(ExportRun& run) {
  WalkState& w = run.walk;
  w.collected = true;
  for (uint32_t r = NextCandidate(run, 0); r != 0; r = NextCandidate(run, r)) {
    if (ReadRecord(run.table, r) != kRecordOk) return Failed(run, kErrRecord);
    if (Step(run, 1)) {
      EndExportWalk(run);
      return false;
    }
    if (Skipped(run)) continue;
    uint8_t* entry = SortNextSlot(w.runs);
    if (entry == nullptr) break;
    BuildEntry(run, r, entry);
    SortAdded(w.runs);
  }
  const int code = SortFinish(w.runs, run.progress, w.stepEvery);
  if (code == kSortStopped) {
    run.outcome.code = kJobCancelled;
    EndExportWalk(run);
    return false;
  }
  if (code == kSortNoMemory) return Failed(run, kErrMemory);
  if (code != kSortOk) return SpillFailed(run);
  return true;
}

int SequentialWalk(ExportRun& run) {
  uint32_t steps = 0;
  do {
    if (run.position >= RecordCountOf(run)) return 0;
    ++run.position;
    ++steps;
    if (ReadRecord(run.table, run.position) != kRecordOk) return Failed(run, kErrRecord);
  } while (Skipped(run));
  if (Step(run, steps)) return 0;
  ++run.outcome.count;
  return 1;
}

int SelectedWalk(ExportRun& run) {
  uint32_t steps = 0;
  do {
    const uint32_t next = NextCandidate(run, run.position);
    if (next == 0) return 0;
    run.position = next;
    ++steps;
    if (ReadRecord(run.table, next) != kRecordOk) return Failed(run, kErrRecord);
  } while (Skipped(run));
  if (Step(run, steps)) return 0;
  ++run.outcome.count;
  return 1;
}

int SortedWalk(ExportRun& run) {
  WalkState& w = run.walk;
  if (!w.sorting) return 0;
  if (!w.collected && !Collect(run)) return 0;
  const uint8_t* entry = SortNext(w.runs);
  if (entry == nullptr) {
    if (w.runs.error != kSortOk) return SpillFailed(run);
    EndExportWalk(run);
    return 0;
  }
  run.position = EntryRecord(w, entry);
  if (w.carry) {
    // The buffer holds a copy, not a record read by number.
    std::memcpy(run.table.recordBuffer, entry + w.keyBytes, run.table.header.recordLength);
    run.table.bufferedRecord = 0;
  } else if (ReadRecord(run.table, run.position) != kRecordOk) {
    return Failed(run, kErrRecord);
  }
  if (Step(run, 1)) {
    EndExportWalk(run);
    return 0;
  }
  ++run.outcome.count;
  return 1;
}

// The sort state for the job's keys, its runs sized from the job's memory
// (entries and the items that order them); false without memory.
bool BeginSort(ExportRun& run, uint32_t candidates) {
  WalkState& w = run.walk;
  w.keyCount = 0;
  w.entrySize = 4;
  for (const ExportSortKey& key : run.job.keys) {
    if (key.field < 0) break;
    const FieldDesc* field = FieldAt(run.table, static_cast<uint32_t>(key.field));
    if (field == nullptr) break;
    w.keys[w.keyCount] = field;
    w.descending[w.keyCount++] = key.descending;
    w.entrySize += KeySlotWidth(*field);
  }
  const uint32_t recordLength = run.table.header.recordLength;
  const uint64_t memory = run.job.sortMemory;
  w.keyBytes = w.entrySize;
  w.carry = memory / (uint64_t{w.entrySize} + recordLength + kItemBytes) >= kCarryLeast;
  if (w.carry) w.entrySize += recordLength;
  uint64_t capacity = memory / (w.entrySize + kItemBytes);
  if (capacity > candidates) capacity = candidates;
  if (capacity < kRunLeast) capacity = kRunLeast;
  w.sorting = true;
  w.collected = false;
  return SortBegin(w.runs, w.entrySize, static_cast<uint32_t>(capacity), memory, run.job.target) == kSortOk;
}

}  // namespace

bool ResolveColumns(ExportRun& run) {
  const uint32_t count = run.job.columnCount;
  run.columnCount = 0;
  if (count == 0) return true;
  run.columns = static_cast<RunColumn*>(EngineAlloc(sizeof(RunColumn) * count));
  if (!run.columns) {
    FailExport(run, kErrMemory);
    return false;
  }
  // A system field (the null flags) is the table's bookkeeping, no value.
  const bool values = run.job.format != kExportDbf;
  for (uint32_t i = 0; i < count; ++i) {
    const ExportColumn& c = run.job.columns[i];
    FieldDesc* field = c.field >= 0 ? FieldAt(run.table, static_cast<uint32_t>(c.field)) : nullptr;
    if (values && field != nullptr && field->form == kFormNullFlags) continue;
    run.columns[run.columnCount++] = {&c, field, ValueKindOf(field), 0, 0};
  }
  return true;
}

bool PrepareExportWalk(ExportRun& run) {
  EndExportWalk(run);
  run.position = 0;
  run.outcome = JobOutcome{};
  const RecordSelection& selection = run.job.selection;
  const uint32_t candidates = selection.words ? selection.count : RecordCountOf(run);
  if (candidates == 0) {
    FailExport(run, kErrRecord, kJobRefused);
    return false;
  }
  run.next = selection.words ? SelectedWalk : SequentialWalk;
  uint64_t total = candidates;
  if (run.job.keys[0].field >= 0) {
    if (!BeginSort(run, candidates)) {
      FailExport(run, kErrMemory);
      return false;
    }
    run.next = SortedWalk;
    // Every candidate is read once to collect and once to write, and
    // written once more by each merge pass before the last merge.
    const WalkState& sorting = run.walk;
    total *= 2 + MergePassesFor(candidates, sorting.entrySize, sorting.runs.runCapacity, run.job.sortMemory);
  }
  WalkState& w = run.walk;
  w.pending = 0;
  const uint64_t every = total / kStepsPerExport;
  w.stepEvery = every < 1 ? 1 : every > kStepEveryMax ? kStepEveryMax : static_cast<uint32_t>(every);
  JobBegin(run.progress, Msg(MExportTitle), total);
  return true;
}

void EndExportWalk(ExportRun& run) {
  WalkState& w = run.walk;
  if (!w.sorting) return;
  SortEnd(w.runs);
  w.sorting = false;
}

void FailExport(ExportRun& run, int error, int code) {
  run.outcome.code = code;
  run.outcome.error = error;
  EndExportWalk(run);
}

void FailExportFile(ExportRun& run, const char* path, int message) {
  FailExport(run, message == MCannotOpen ? kErrExportCreate : kErrExportWrite);
  if (!run.note) return;
  run.note->message = message;
  std::snprintf(run.note->file, sizeof run.note->file, "%s", path);
}

int WriteFailureMessage(bool diskFull) { return diskFull ? MDiskFull : MCannotWrite; }

void FailExportLine(ExportRun& run, int message, uint32_t record, const char* field, int code) {
  FailExport(run, kErrExportCreate, code);
  if (!run.note) return;
  run.note->message = message;
  run.note->record = record;
  std::snprintf(run.note->field, sizeof run.note->field, "%s", field ? field : "");
}
