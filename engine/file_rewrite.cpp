// The file rewrite: a temporary name "<target>.~N" (N counting up until a
// free name is found), the write through the caller, and the atomic replace.
#include "engine/file_rewrite.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kNameTries = 100;

void Forget(FileRewrite& r) {
  if (r.file != kNoFile) PlatFileClose(r.file);
  r.file = kNoFile;
  if (r.temporary[0] != 0) PlatFileDelete(r.temporary);
  r.temporary[0] = 0;
}

}  // namespace

int RewriteBegin(FileRewrite& r, const char* target, bool openFile, uint32_t extraFlags) {
  r.file = kNoFile;
  r.temporary[0] = 0;
  const size_t length = std::strlen(target);
  if (length + 5 >= sizeof r.target) return kRewritePathTooLong;
  std::memcpy(r.target, target, length + 1);
  for (int n = 0; n < kNameTries; ++n) {
    char name[kRewritePathMax];
    std::snprintf(name, sizeof name, "%s.~%d", target, n);
    if (PlatFileExists(name)) continue;
    const PlatFile file = PlatFileOpen(name, kFileWrite | kCreateAlways | kSequentialScan | extraFlags);
    if (file == kNoFile) return kRewriteCreateFailed;
    std::memcpy(r.temporary, name, sizeof name);
    if (openFile) {
      r.file = file;
    } else {
      PlatFileClose(file);
    }
    return kRewriteDone;
  }
  return kRewriteCreateFailed;
}

int RewriteCommit(FileRewrite& r, bool failed) {
  if (r.temporary[0] == 0) return kRewriteCreateFailed;
  if (r.file != kNoFile) {
    const bool flushed = !failed && PlatFileFlush(r.file);
    PlatFileClose(r.file);
    r.file = kNoFile;
    failed = failed || !flushed;
  }
  if (failed) {
    Forget(r);
    return kRewriteWriteFailed;
  }
  if (!PlatFileReplace(r.temporary, r.target)) {
    Forget(r);
    return kRewriteReplaceFailed;
  }
  r.temporary[0] = 0;
  return kRewriteDone;
}

void RewriteAbandon(FileRewrite& r) { Forget(r); }
