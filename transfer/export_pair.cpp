// The pair replace: a copy of the old memo file (a rewrite of its own, a
// new temporary name beside it), then the engine's recoverable pair commit.
#include "transfer/export_pair.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/pair_commit.h"

namespace {

constexpr uint32_t kCopyChunk = 64 * 1024;

// A flushed copy of the file at target in keep's temporary file.
bool KeepCopy(const char* target, FileRewrite& keep) {
  if (RewriteBegin(keep, target) != kRewriteDone) return false;
  PlatFile old = PlatFileOpen(target, kFileRead | kShareRead | kShareWrite | kSequentialScan);
  auto* buffer = static_cast<uint8_t*>(EngineAlloc(kCopyChunk));
  uint64_t size = 0;
  bool ok = old != kNoFile && buffer != nullptr && FileLength(old, &size);
  for (uint64_t at = 0; ok && at < size;) {
    const uint32_t n = size - at < kCopyChunk ? static_cast<uint32_t>(size - at) : kCopyChunk;
    ok = ReadAllAt(old, at, buffer, n) && WriteAllAt(keep.file, at, buffer, n);
    at += n;
  }
  EngineFree(buffer);
  if (old != kNoFile) PlatFileClose(old);
  ok = ok && PlatFileFlush(keep.file);
  if (!ok) RewriteAbandon(keep);
  return ok;
}

}  // namespace

int PairCommit(PairRewrite& p) {
  if (!p.withMemo) return RewriteCommit(p.table) == kRewriteDone ? kPairDone : kPairFailed;
  FileRewrite keep{};
  const bool hadMemo = PlatFileExists(p.memo.target);
  if (hadMemo && !KeepCopy(p.memo.target, keep)) {
    PairAbandon(p);
    return kPairFailed;
  }
  p.kept[0] = 0;
  const int committed = CommitPair(p.table, p.memo, keep);
  if (committed == kPairPending) std::memcpy(p.kept, keep.temporary, sizeof p.kept);
  return committed == kPairCommitted ? kPairDone : committed == kPairPending ? kPairMixed : kPairFailed;
}

void PairAbandon(PairRewrite& p) {
  RewriteAbandon(p.table);
  if (p.withMemo) RewriteAbandon(p.memo);
}
