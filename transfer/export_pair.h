// Putting a new table and its new memo file in place of the old pair. Both
// are complete, flushed and closed at their rewrites' temporary names; a
// copy of the old memo file is kept beside it, and the engine's pair commit
// (engine/pair_commit.h) replaces the memo file first and the table last
// under a commit record, so a crash between them is put right at the next
// open or export. A failed table replace puts the old memo file back and
// leaves the old pair byte for byte. The kept copy and every temporary file
// are removed, but for one case: when that put-back fails too, the record
// stands with the copy (its name in kept) and the new table, for the next
// open or export to complete.
#pragma once

#include "engine/file_rewrite.h"

struct PairRewrite {
  FileRewrite table;
  FileRewrite memo;
  bool withMemo;  // false: the table alone is replaced, a file of the memo name is left alone
  char kept[kRewritePathMax];  // kPairMixed: where the old memo file is kept ("" when there was none)
};

enum PairCode : int {
  kPairDone = 0,    // the new pair stands
  kPairFailed = 1,  // the old pair stands as it was
  kPairMixed = 2,   // the old table stands beside the new memo file until the record is recovered
};

int PairCommit(PairRewrite& p);
// Removes both temporary files.
void PairAbandon(PairRewrite& p);
