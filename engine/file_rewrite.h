// Replacing a whole file safely: the new content goes to a temporary file
// beside the target, and only a complete, flushed temporary file replaces the
// target, in one atomic step. Exports, the pack and view templates write
// through it.
//
// Invariants of every rewrite (the fault-injection tests cite them):
//  R1. The target is never opened for writing, truncated or removed by the
//      rewrite: every byte goes to the temporary file.
//  R2. The temporary file is a new name in the target's folder (so the
//      replace never crosses a volume) that did not exist before; an existing
//      file is never taken over.
//  R3. The target is replaced only by RewriteCommit, and only after the
//      temporary file was closed with every write and the flush succeeding.
//  R4. The replace is atomic: under the target's name stands either the old
//      file (or none, when there was none) or the complete new one.
//  R5. On every failure, and on RewriteAbandon, the temporary file is closed
//      and removed; the target is as it was.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum RewriteCode : int {
  kRewriteDone = 0,
  kRewriteCreateFailed = 1,   // no temporary file could be made beside the target
  kRewriteWriteFailed = 2,    // a write or the flush failed (reported by the caller)
  kRewriteReplaceFailed = 3,  // the target could not be replaced
  kRewritePathTooLong = 4,    // the target's path leaves no room for the temporary name
};

inline constexpr int kRewritePathMax = 272;  // a 260-character path and the suffix

struct FileRewrite {
  char target[kRewritePathMax];
  char temporary[kRewritePathMax];  // empty when no temporary file exists
  PlatFile file;                    // the temporary file while the rewrite holds it open
};

// Makes a new temporary file beside target. With openFile the rewrite opens it
// for writing (r.file); without, it only creates it empty and closes it, for a
// caller that writes it under its own name (r.temporary), such as a new table.
// extraFlags joins the temporary file's open flags (kHiddenFile for a file
// that is to stay hidden once it has replaced the target).
int RewriteBegin(FileRewrite& r, const char* target, bool openFile = true, uint32_t extraFlags = 0);
// failed: the caller's own writes failed. Then, or when the flush fails, the
// temporary file is removed and kRewriteWriteFailed answered; otherwise the
// temporary file replaces the target.
int RewriteCommit(FileRewrite& r, bool failed = false);
// Gives up: the temporary file is closed and removed.
void RewriteAbandon(FileRewrite& r);
