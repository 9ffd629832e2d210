// The file rewrite: a temporary file beside the target (temporary_files.h)
// with the target's owner and mode, the write through the caller, and the
// atomic replace.
#include "engine/file_rewrite.h"

#include <cstdio>
#include <cstring>

namespace {

void Forget(FileRewrite& r) {
  if (r.file != kNoFile) PlatFileClose(r.file);
  r.file = kNoFile;
  if (r.temporary[0] != 0) PlatFileDelete(r.temporary);
  r.temporary[0] = 0;
}

}  // namespace

namespace {

// Makes the temporary file, open in r.file; with keepAccess it takes the
// target's owner and mode (R6).
int Begin(FileRewrite& r, const char* target, const char* tag, uint32_t flags, bool keepAccess) {
  r.file = kNoFile;
  r.temporary[0] = 0;
  const size_t length = std::strlen(target);
  if (length + kTemporarySuffixMax >= sizeof r.target) return kRewritePathTooLong;
  std::memcpy(r.target, target, length + 1);
  r.file = CreateTemporary(target, tag, kFileWrite | kSequentialScan | flags, r.temporary);
  if (r.file == kNoFile) return kRewriteCreateFailed;
  const int access = keepAccess ? PlatFileKeepAccess(r.file, target) : kAccessKept;
  if (access == kAccessRefused || access == kAccessFailed) {
    Forget(r);
    return access == kAccessRefused ? kRewriteOwnerRefused : kRewriteCreateFailed;
  }
  return kRewriteDone;
}

void CloseUnlessKept(FileRewrite& r, bool keepOpen) {
  if (keepOpen || r.file == kNoFile) return;
  PlatFileClose(r.file);
  r.file = kNoFile;
}

}  // namespace

int RewriteBegin(FileRewrite& r, const char* target, bool openFile, uint32_t extraFlags) {
  const int code = Begin(r, target, "", extraFlags, true);
  CloseUnlessKept(r, openFile);
  return code;
}

int ScratchBegin(FileRewrite& r, const char* target) {
  const int code = Begin(r, target, "w", 0, false);
  CloseUnlessKept(r, false);
  return code;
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
