// Putting a new table and its new memo file in place of the old pair. Both
// are complete, flushed and closed at their rewrites' temporary names; the
// memo file replaces its target first and the table last, so a new table
// never stands beside a memo file that is not its own. Before that, a copy
// of the old memo file is kept beside it, so that a failed table replace can
// put the old memo file back (by one more replace) and leave the old pair
// byte for byte. The kept copy and every temporary file are removed, but for
// one case: when that put-back fails too, the copy stays (its name in kept),
// as the only copy of the old memo file.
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
  kPairMixed = 2,   // the old table stands beside the new memo file, which could not be put back
};

int PairCommit(PairRewrite& p);
// Removes both temporary files.
void PairAbandon(PairRewrite& p);
