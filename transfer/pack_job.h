// Pack as a job: the open table rebuilt without its deleted records, put in
// place of its file and opened again, with no screen. The browse screen's
// Ctrl+F2 (pack.h) asks first and reports after; a test or a batch command
// fills the job directly.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_open.h"
#include "engine/job_progress.h"

struct PackJob {
  const char* path = nullptr;      // the open table's file, which the rebuilt table replaces
  uint8_t readOnly = 0;            // how the table is opened again (OpenTable's readOnly)
  const char* memoList = nullptr;  // the memo extension list its memo file is found with again
  // The table's index files (null: none): each kept one that can be is
  // written again from the packed table and replaces its file right after
  // the table. The pack closes them all; the caller opens them again.
  TableIndexes* indexes = nullptr;
  bool compactMemo = false;        // the memo file rewritten too, with the kept records' memos only
};

struct PackResult {
  uint32_t kept = 0;         // live records copied
  uint32_t removed = 0;      // deleted records left out
  bool tableClosed = false;  // the table could not be opened again: it stays closed
  bool readOnly = false;     // it was opened again for reading only
  uint16_t indexesLeft = 0;  // kept index files written again that could not replace theirs
  char firstLeft[272] = {};  // the path of the first of them
  bool compacted = false;    // the memo file was rewritten
  uint64_t memoBefore = 0;   // its length before and after, when it was
  uint64_t memoAfter = 0;
  uint32_t unreadRecord = 0;         // a kept record whose memo cannot be read (error MPackMemoUnread)
  const FieldDesc* unreadField = nullptr;  // its field (of the table as it was before the pack)
  bool pairPending = false;  // the new memo file stands beside the old table under a commit record
};

// Packs table (pack_job.cpp holds the invariants). The outcome: kJobDone with
// the table rebuilt and open again (count: the records kept); kJobRefused
// when another program holds a lock in the table (kErrTableLocked), not even
// the temporary file could be made (error 1), or compaction was asked of a
// table whose memo file cannot be written (error 8); kJobCancelled
// (the progress asked to stop) and kJobFailed with the table's files as
// they were (error 1, 2, 3 or 4, or MPackMemoUnread with the record and
// field in the result), or, after the replace, when the table could not be
// opened again (error 1, result.tableClosed) or the replace failed (error 3,
// the old table open again; with compaction result.pairPending when the
// commit record stands for the next open to complete). The table is stepped
// block by block.
JobOutcome RunPack(DbfTable& table, const PackJob& job, const JobProgress* progress, PackResult* result);
