// Replacing a whole file safely: the new content goes to a temporary file
// beside the target, and only a complete, flushed temporary file replaces the
// target, in one atomic step. Exports, the pack and view templates write
// through it.
//
// Invariants of every rewrite (the fault-injection tests cite them):
//  R1. The target is never opened for writing, truncated or removed by the
//      rewrite: every byte goes to the temporary file.
//  R2. The temporary file is a new name in the target's folder (so the
//      replace never crosses a volume), made exclusively: an existing file,
//      and a link under the name (even one that leads nowhere), is never
//      taken over or followed; a taken name makes it try the next.
//  R3. The target is replaced only by RewriteCommit, and only after the
//      temporary file was closed with every write and the flush succeeding.
//  R4. The replace is atomic: under the target's name stands either the old
//      file (or none, when there was none) or the complete new one.
//  R5. On every failure, and on RewriteAbandon, the temporary file is closed
//      and removed; the target is as it was.
//  R6. The temporary file has the target's owner, group and permission bits
//      before anything is written to it (a new target: the mode new files
//      get); where they cannot be given, nothing is written and the rewrite
//      answers kRewriteOwnerRefused, so a replace never changes who may read or
//      write the file.
#pragma once

#include <cstdint>

#include "engine/temporary_files.h"
#include "platform/platform.h"

enum RewriteCode : int {
  kRewriteDone = 0,
  kRewriteCreateFailed = 1,   // no temporary file could be made beside the target
  kRewriteWriteFailed = 2,    // a write or the flush failed (reported by the caller)
  kRewriteReplaceFailed = 3,  // the target could not be replaced
  kRewritePathTooLong = 4,    // the target's path leaves no room for the temporary name
  kRewriteOwnerRefused = 5,   // the target's owner or group cannot be given to a new file (R6)
};

inline constexpr int kRewritePathMax = kTemporaryPathMax;

struct FileRewrite {
  char target[kRewritePathMax];
  char temporary[kRewritePathMax];  // empty when no temporary file exists
  PlatFile file;                    // the temporary file while the rewrite holds it open
};

// Makes a new temporary file beside target (temporary_files.h; the leftovers
// of earlier writers beside it go first). With openFile the rewrite keeps it
// open for writing (r.file); without, it only creates it empty and closes it,
// for a caller that writes it under its own name (r.temporary), such as a new
// table.
// extraFlags joins the temporary file's open flags (kHiddenFile for a file
// that is to stay hidden once it has replaced the target).
int RewriteBegin(FileRewrite& r, const char* target, bool openFile = true, uint32_t extraFlags = 0);
// A scratch file beside target, made and closed as RewriteBegin makes one
// without openFile, for a caller that only reads back what it writes there:
// it never replaces target, so it takes nobody's owner. RewriteAbandon
// removes it.
int ScratchBegin(FileRewrite& r, const char* target);
// failed: the caller's own writes failed. Then, or when the flush fails, the
// temporary file is removed and kRewriteWriteFailed answered; otherwise the
// temporary file replaces the target.
int RewriteCommit(FileRewrite& r, bool failed = false);
// Gives up: the temporary file is closed and removed.
void RewriteAbandon(FileRewrite& r);
