// Pack as a job: the open table rebuilt without its deleted records, put in
// place of its file and opened again, with no screen. The browse screen's
// Ctrl+F2 (pack.h) asks first and reports after; a test or a batch command
// fills the job directly.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/job_progress.h"

struct PackJob {
  const char* path = nullptr;      // the open table's file, which the rebuilt table replaces
  uint8_t readOnly = 0;            // how the table is opened again (OpenTable's readOnly)
  const char* memoList = nullptr;  // the memo extension list its memo file is found with again
};

struct PackResult {
  uint32_t kept = 0;         // live records copied
  uint32_t removed = 0;      // deleted records left out
  bool tableClosed = false;  // the table could not be opened again: it stays closed
  bool readOnly = false;     // it was opened again for reading only
};

// Packs table (pack_job.cpp holds the invariants). The outcome: kJobDone with
// the table rebuilt and open again (count: the records kept); kJobRefused
// when another program holds a lock in the table (kErrTableLocked) or not
// even the temporary file could be made (error 1); kJobCancelled
// (the progress asked to stop) and kJobFailed with the table's files as
// they were (error 1, 2, 3 or 4), or, after the replace, when the table could
// not be opened again (error 1, result.tableClosed) or the replace failed
// (error 3, the old table open again). The table is stepped block by block.
JobOutcome RunPack(DbfTable& table, const PackJob& job, const JobProgress* progress, PackResult* result);
