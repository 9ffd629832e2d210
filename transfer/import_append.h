// What the two sources of the import (another table, a CSV file) share
// while they append: the memo file's state to go back to, the count written
// once at the end or the whole import taken back (I2, I3 of import_job.cpp),
// and the questions to the progress, about 256 over an import (and at least
// every 256 records of a table).
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/job_progress.h"

// The memo file's size and next-free counter.
struct MemoState {
  uint64_t size;
  uint8_t counter[4];
};
bool SaveMemoState(const DbfTable& t, MemoState& state);
void RestoreMemoState(const DbfTable& t, const MemoState& state);

// Appends the buffered record, noting first (when memos follow it) the memo
// file's state in before (*saved), so that a failure can take the record
// back whole (I2); false when either fails, *diskFull telling whether the
// disk is full.
bool AppendNoted(DbfTable& t, bool memos, MemoState& before, bool* saved, bool* diskFull);
// Cuts the table back to start records and the memo file (when memos) to
// its state then, and writes the header with that count.
void TakeBackImport(DbfTable& t, uint32_t start, bool memos, const MemoState& initial);
// I3: writes the header with the new count; when that fails, takes the
// import back (the count *appended becomes 0) and answers false.
bool ImportCounted(DbfTable& t, uint32_t start, bool memos, const MemoState& initial, uint32_t* appended);

struct ImportSteps {
  const JobProgress* progress;
  uint32_t every;    // records between two questions
  uint32_t pending;  // records not yet reported
};
// A phase of total units (a record, or a byte of a CSV file, of each pass),
// asked about every everyMax units at the most.
void BeginImportSteps(ImportSteps& s, const JobProgress* progress, uint64_t total, uint32_t everyMax = 256);
// units more; true when the progress asks to stop.
bool ImportStep(ImportSteps& s, uint32_t units = 1);
