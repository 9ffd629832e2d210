// A table and its memo file replaced as a pair, recoverably: a commit record
// beside the table's target names the two targets, their complete
// replacements and the copy of the old memo file before the first of the two
// renames, and goes after the second. Whoever finds a record (the next open
// of the table, the next export to its name) completes the commit, or rolls
// it back, from the files it names, and says so. All the files lie in the
// table's folder.
#pragma once

#include <cstdint>

#include "engine/file_rewrite.h"

enum PairCommitCode : int {
  kPairCommitted = 0,  // the new table and memo file stand
  kPairNotMade = 1,    // the old pair stands as it was; the temporary files are gone
  kPairPending = 2,    // the memo file was replaced but the table could not be: the record
                       // stands, and the next recovery completes or rolls back the commit
};
// Replaces memo.target by memo's temporary file, then table.target by
// table's: both complete, flushed and closed; keep holds a flushed copy of
// the old memo file (no temporary file when there was none). Every
// temporary file is gone afterwards but on kPairPending, where the record
// still needs them.
int CommitPair(FileRewrite& table, FileRewrite& memo, FileRewrite& keep);

enum PairRecovery : int {
  kPairNoRecord = 0,    // none stands beside the table
  kPairCompleted = 1,   // the new table and memo file now stand
  kPairRolledBack = 2,  // the old table and memo file (or none) stand again
  kPairLeft = 3,        // left as it is: a rename or removal failed
  kPairBusy = 4,        // left as it is: the process that wrote it still runs
};
// Looks for a record of a commit to table and, when its process is gone (or
// is this one), completes or rolls back the commit and removes the record.
int RecoverPair(const char* table);

// True when the record at recordPath names name (without folder): a file
// that its recovery needs. False for a path that holds no record.
bool PairRecordNeeds(const char* recordPath, const char* name);
// True when name (without folder) is the name of a commit record.
bool IsPairRecordName(const char* name);
