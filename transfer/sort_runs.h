// Ordering a stream of fixed-size entries by their bytes (memcmp) within a
// bounded amount of memory: entries collect in a run of at most runCapacity
// entries, which is sorted in memory; when a second run is needed, every run
// goes to a spill file and the runs are merged. The merge's input buffers
// share the memory budget the run had (at least kMergeLeastBytes), each at
// least kInputLeastBytes, so that one merge takes every run of a budget's
// square over those bytes (8 MiB: some 1,500 runs, over 100 million entries of
// a hundred bytes) and reads each run in blocks of tens of kilobytes; more
// runs than that are merged in groups through a second spill file first, a
// pass at a time. Memory: the run (runCapacity entries and kItemBytes for
// each, the items that order them) while entries come, then the merge buffers (the budget) and one
// writer buffer, whatever the number of entries. The spill files are
// temporary files beside a given path and are removed by SortEnd, which
// every user calls on every way out.
#pragma once

#include <cstdint>

#include "engine/buffered_writer.h"
#include "engine/file_rewrite.h"
#include "engine/job_progress.h"
#include "platform/platform.h"

inline constexpr uint32_t kMergeFanInMax = 8192;
inline constexpr uint32_t kMergeLeastBytes = 64 * 1024;
inline constexpr uint32_t kInputLeastBytes = 4 * 1024;

enum SortCode : int {
  kSortOk = 0,
  kSortNoMemory = 1,
  kSortIoError = 2,  // a spill file could not be made, written or read
  kSortStopped = 3,  // the progress asked to stop during a merge pass
};

struct MergeInput;

// One entry of a run in the order being made: its first 8 bytes as a
// big-endian word beside it, so that most comparisons touch no entry.
struct SortItem {
  uint64_t prefix;
  uint8_t* entry;
};

// The memory a run needs for each entry besides the entry itself.
inline constexpr uint32_t kItemBytes = 2 * sizeof(SortItem);

struct SortRuns {
  uint32_t entrySize;
  uint32_t runCapacity;
  uint64_t mergeBytes;      // the budget of the merge's input buffers
  uint8_t* run;             // runCapacity entries
  SortItem* order;          // the run's entries in order once it is sorted
  SortItem* scratch;        // as many items: the other side of each radix pass
  uint32_t used;            // entries in the run
  uint64_t total;           // entries added
  uint64_t spilled;         // entries in the spill file
  char besidePath[kRewritePathMax];  // the spill files are named after it
  char spillName[2][kRewritePathMax];
  PlatFile spill[2];
  int current;              // the spill file that holds the runs
  uint64_t spillRunLength;  // entries per run in that file (the last may be shorter)
  uint32_t fanIn;           // runs one merge takes
  BufferedWriter writer;    // writes runs into a spill file
  bool writing;             // the writer is begun
  int writingFile;          // the spill file it writes
  MergeInput* inputs;       // fanIn inputs of a merge
  uint8_t* inputArea;       // their buffers, inputBytes each
  uint32_t inputBytes;
  uint32_t* tree;           // the merge's tournament: losers, winner at 0 (and scratch)
  uint64_t* treePrefix;     // the prefix of each loser in tree
  uint32_t leaves;          // inputs of the running merge
  bool advancePending;      // the entry handed out last is still the tournament's winner
  uint32_t next;            // in-memory hand-out: next position in order
  const JobProgress* progress;  // told of the entries each merge pass writes
  uint32_t stepEvery;       // entries between two questions to it
  uint32_t pending;         // entries written, not yet told
  int error;                // sticky SortCode
  char failedFile[kRewritePathMax];  // kSortIoError: the spill file that failed
  bool diskFull;            // kSortIoError: because the disk is full
};

// besidePath names the file the spill files go beside (temporary names with
// the tag "s", engine/temporary_files.h); budget is the memory the run was
// sized from, which the merge's buffers take over.
int SortBegin(SortRuns& s, uint32_t entrySize, uint32_t runCapacity, uint64_t budget, const char* besidePath);
// The merge passes before the last merge for that many entries (the last,
// which hands the entries out, not counted): 0 unless the runs outnumber
// what one merge takes.
uint32_t MergePassesFor(uint64_t entries, uint32_t entrySize, uint32_t runCapacity, uint64_t budget);
// The place of the next entry (entrySize bytes, filled in place by the
// caller, then SortAdded), spilling the full run first; null after a
// failure (s.error).
uint8_t* SortNextSlot(SortRuns& s);
void SortAdded(SortRuns& s);
// Ends the input: afterwards SortNext hands the entries out in order. A
// merge pass before the last merge tells progress (may be null) of every
// entry it writes, stepEvery at a time, and stops when it asks
// (kSortStopped).
int SortFinish(SortRuns& s, const JobProgress* progress, uint32_t stepEvery);
// The next entry in order, or null at the end or after a failure (s.error).
const uint8_t* SortNext(SortRuns& s);
// Closes and removes the spill files and frees the memory.
void SortEnd(SortRuns& s);
