// A check of a table's memo references against its memo file, for the
// table information's check and `tabulor check`: references that point
// outside the file, into its 512-byte header, at a block that holds no
// readable memo, or at blocks another reference uses; and the space of the
// blocks no reference uses (what compacting the memo file would give back).
// Nothing is written; the record buffer is left holding some other record.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/job_progress.h"

enum MemoFault : int {
  kMemoOutside = 1,  // the block lies at or past the end of the memo file
  kMemoInHeader,     // the block lies inside the memo file's header
  kMemoDamaged,      // no readable memo there: a bad block header, a text running past the end
  kMemoShared,       // its blocks are (partly) those of another reference met before
};

// One reference that failed the check.
struct MemoFinding {
  uint32_t record;
  const FieldDesc* field;
  int64_t block;
  int fault;  // MemoFault
};

inline constexpr int kMemoFindingsKept = 8;

struct MemoCheck {
  uint64_t references;           // nonzero references met
  uint64_t faults[kMemoShared + 1];  // by MemoFault (index 0 unused)
  uint64_t usedBlocks;           // blocks the readable references use, each once
  uint64_t freeBlocks;           // blocks past the header that none uses
  uint64_t freeBytes;            // the bytes of those blocks in the file
  MemoFinding findings[kMemoFindingsKept];  // the first failures, in record order
  int findingCount;
};

enum MemoCheckCode : int {
  kMemoCheckDone = 0,
  kMemoCheckNoFile = 1,     // the table has no usable memo file
  kMemoCheckNoMemory = 2,   // no memory for the map of the file's blocks
  kMemoCheckReadFailed = 3, // a record or the memo file could not be read
  kMemoCheckCancelled = 4,  // the progress asked to stop
};

// Checks every counted record's memo references (IsReferenceForm); one step
// of progress per record. out holds what was found so far on every answer.
int CheckMemos(DbfTable& table, const JobProgress* progress, MemoCheck* out);
