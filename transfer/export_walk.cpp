// The three record walks, their preparation and the sort state of a sorted
// walk, which lives from the preparation to EndExportWalk.
#include "transfer/export_walk.h"

#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "transfer/sort_keys.h"
#include "transfer/sort_runs.h"

namespace {

constexpr int kMaxKeys = 3;
// Entries carry the record itself while a run of them stays within this:
// handing records out in key order then reads nothing from the table again.
constexpr uint64_t kCarryBudget = 16 * 1024 * 1024;
constexpr uint8_t kStatusFailed = 11;
// The meter is asked about Esc about 256 times over an export, and at
// least every 256 records: each question costs a console query and a yield.
constexpr uint32_t kStepsPerExport = 256;
constexpr uint32_t kStepEveryMax = 256;

struct WalkState {
  uint32_t stepEvery;   // records between two questions to the meter
  uint32_t pending;     // records not yet reported to the meter
  bool marked;          // the candidates are the marked records
  bool sorting;         // the sort state is held
  bool collected;       // the sorted walk has collected its entries
  uint32_t keyCount;
  const FieldDesc* keys[kMaxKeys];
  bool descending[kMaxKeys];
  uint32_t keyBytes;    // slots and record number
  uint32_t entrySize;   // keyBytes, and the record when carried
  bool carry;           // entries carry the record's bytes
  uint8_t* entry;       // one entry being built (run memory)
  SortRuns runs;
};

WalkState gWalk{};

// Reports units to the meter every stepEvery records; true on Esc.
bool Step(Browser& b, uint32_t units) {
  gWalk.pending += units;
  if (gWalk.pending < gWalk.stepEvery) return false;
  const uint32_t reported = gWalk.pending;
  gWalk.pending = 0;
  return StepProgress(b, reported) != 0;
}

// Reports the failure and ends the walk; answers the walk's 0.
int Failed(Browser& b, int code) {
  ReportError(b, code);
  b.exportStatus = kStatusFailed;
  EndExportWalk(b);
  return 0;
}

bool Skipped(const Browser& b) { return (b.flags & ExportSkipDeleted) && b.table.recordBuffer[0] == '*'; }

// The next candidate after record r (marked records or all), 0 when none.
uint32_t NextCandidate(const Browser& b, uint32_t r) {
  if (r >= RecordCount(b)) return 0;
  return gWalk.marked ? FirstMarkedFrom(b, r + 1) : r + 1;
}

void BuildEntry(const Browser& b, uint32_t record, uint8_t* entry) {
  uint8_t* at = entry;
  for (uint32_t k = 0; k < gWalk.keyCount; ++k) {
    PutKeySlot(b.table, *gWalk.keys[k], gWalk.descending[k], at);
    at += KeySlotWidth(*gWalk.keys[k]);
  }
  for (int i = 3; i >= 0; --i, record >>= 8) at[i] = static_cast<uint8_t>(record);
  if (gWalk.carry) std::memcpy(at + 4, b.table.recordBuffer, b.table.header.recordLength);
}

uint32_t EntryRecord(const uint8_t* entry) {
  const uint8_t* p = entry + gWalk.keyBytes - 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads every candidate once and sorts the entries. True when the hand-out
// can start; false when the walk has ended (Esc, or a failure reported).
bool Collect(Browser& b) {
  gWalk.collected = true;
  uint8_t* entry = gWalk.entry;
  for (uint32_t r = NextCandidate(b, 0); r != 0; r = NextCandidate(b, r)) {
    if (ReadRecord(b.table, r) != kRecordOk) return Failed(b, kErrRecord);
    if (Step(b, 1)) {
      EndExportWalk(b);
      return false;
    }
    if (Skipped(b)) continue;
    BuildEntry(b, r, entry);
    if (SortAdd(gWalk.runs, entry) != kSortOk) break;
  }
  const int code = SortFinish(gWalk.runs);
  if (code == kSortNoMemory) return Failed(b, kErrMemory);
  if (code != kSortOk) return Failed(b, kErrExportCreate);
  return true;
}

}  // namespace

int SequentialWalk(Browser& b) {
  uint32_t steps = 0;
  do {
    if (b.exportPosition >= RecordCount(b)) return 0;
    ++b.exportPosition;
    ++steps;
    if (ReadRecord(b.table, b.exportPosition) != kRecordOk) return Failed(b, kErrRecord);
  } while (Skipped(b));
  if (Step(b, steps)) return 0;
  ++b.exportedCount;
  return 1;
}

int MarkedWalk(Browser& b) {
  uint32_t steps = 0;
  do {
    const uint32_t next = NextCandidate(b, b.exportPosition);
    if (next == 0) return 0;
    b.exportPosition = next;
    ++steps;
    if (ReadRecord(b.table, next) != kRecordOk) return Failed(b, kErrRecord);
  } while (Skipped(b));
  if (Step(b, steps)) return 0;
  ++b.exportedCount;
  return 1;
}

int SortedWalk(Browser& b) {
  if (!gWalk.sorting) return 0;
  if (!gWalk.collected && !Collect(b)) return 0;
  const uint8_t* entry = SortNext(gWalk.runs);
  if (entry == nullptr) {
    if (gWalk.runs.error != kSortOk) return Failed(b, kErrExportCreate);
    EndExportWalk(b);
    return 0;
  }
  b.exportPosition = EntryRecord(entry);
  if (gWalk.carry) {
    // The buffer holds a copy, not a record read by number.
    std::memcpy(b.table.recordBuffer, entry + gWalk.keyBytes, b.table.header.recordLength);
    b.table.bufferedRecord = 0;
  } else if (ReadRecord(b.table, b.exportPosition) != kRecordOk) {
    return Failed(b, kErrRecord);
  }
  if (Step(b, 1)) {
    EndExportWalk(b);
    return 0;
  }
  ++b.exportedCount;
  return 1;
}

int PrepareExportWalk(Browser& b, const char* target) {
  EndExportWalk(b);
  b.exportPosition = 0;
  b.exportedCount = 0;
  b.exportStatus = 0;
  gWalk.marked = b.markedCount != 0;
  const uint32_t candidates = gWalk.marked ? b.markedCount : RecordCount(b);
  if (candidates == 0) {
    ReportError(b, kErrRecord);
    b.exportStatus = kStatusFailed;
    return 1;
  }
  b.nextExportRecord = gWalk.marked ? MarkedWalk : SequentialWalk;
  if (b.sortBufferSize < 1 || static_cast<uint32_t>(b.sortBufferSize) > candidates)
    b.sortBufferSize = static_cast<int16_t>(candidates);
  uint32_t total = candidates;
  if (b.sortField1 >= 0) {
    const int16_t fields[kMaxKeys] = {b.sortField1, b.sortField2, b.sortField3};
    const uint16_t orders[kMaxKeys] = {b.sortOrder1, b.sortOrder2, b.sortOrder3};
    gWalk.keyCount = 0;
    gWalk.entrySize = 4;
    for (int k = 0; k < kMaxKeys && fields[k] >= 0; ++k) {
      const FieldDesc* field = FieldAt(b.table, static_cast<uint32_t>(fields[k]));
      if (field == nullptr) break;
      gWalk.keys[gWalk.keyCount] = field;
      gWalk.descending[gWalk.keyCount++] = orders[k] != 0;
      gWalk.entrySize += KeySlotWidth(*field);
    }
    b.exportStatus = static_cast<uint8_t>(gWalk.keyCount - 1);
    const uint32_t recordLength = b.table.header.recordLength;
    gWalk.keyBytes = gWalk.entrySize;
    gWalk.carry = static_cast<uint64_t>(b.sortBufferSize) * recordLength <= kCarryBudget;
    if (gWalk.carry) gWalk.entrySize += recordLength;
    gWalk.sorting = true;
    gWalk.collected = false;
    gWalk.entry = static_cast<uint8_t*>(RunAlloc(gWalk.entrySize));
    if (!gWalk.entry ||
        SortBegin(gWalk.runs, gWalk.entrySize, static_cast<uint32_t>(b.sortBufferSize), target) != kSortOk) {
      EndExportWalk(b);
      ReportError(b, kErrMemory);
      return 1;
    }
    b.nextExportRecord = SortedWalk;
    total *= 2;  // every candidate is read once to collect and once to write
  }
  gWalk.pending = 0;
  gWalk.stepEvery = total / kStepsPerExport;
  if (gWalk.stepEvery < 1) gWalk.stepEvery = 1;
  if (gWalk.stepEvery > kStepEveryMax) gWalk.stepEvery = kStepEveryMax;
  StartProgress(b, Msg(MExportTitle), total);
  return 0;
}

void EndExportWalk(Browser&) {
  if (!gWalk.sorting) return;
  SortEnd(gWalk.runs);
  RunFree(gWalk.entry);
  gWalk.entry = nullptr;
  gWalk.sorting = false;
}
