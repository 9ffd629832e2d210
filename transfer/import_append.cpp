// The import's shared pieces.
#include "transfer/import_append.h"

#include "engine/checked_io.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr uint32_t kStepsPerImport = 256;

}  // namespace

bool SaveMemoState(const DbfTable& t, MemoState& state) {
  return FileLength(t.memoFile, &state.size) && ReadAllAt(t.memoFile, 0, state.counter, sizeof state.counter);
}

void RestoreMemoState(const DbfTable& t, const MemoState& state) {
  WriteAllAt(t.memoFile, 0, state.counter, sizeof state.counter);
  PlatFileSetSize(t.memoFile, static_cast<int64_t>(state.size));
}

bool AppendNoted(DbfTable& t, bool memos, MemoState& before, bool* saved, bool* diskFull) {
  *saved = false;
  if (memos && !(*saved = SaveMemoState(t, before))) return false;
  if (AppendRecord(t) == kRecordOk) return true;
  *diskFull = PlatDiskFull();
  return false;
}

void TakeBackImport(DbfTable& t, uint32_t start, bool memos, const MemoState& initial) {
  TruncateRecords(t, start);
  if (memos) RestoreMemoState(t, initial);
  FlushHeader(t);
}

bool ImportCounted(DbfTable& t, uint32_t start, bool memos, const MemoState& initial, uint32_t* appended) {
  FlushHeader(t);
  if (t.headerChanged == 0) return true;
  TakeBackImport(t, start, memos, initial);
  *appended = 0;
  return false;
}

void BeginImportSteps(ImportSteps& s, const JobProgress* progress, uint64_t total, uint32_t everyMax) {
  s.progress = progress;
  s.pending = 0;
  const uint64_t every = total / kStepsPerImport;
  s.every = every < 1 ? 1 : every > everyMax ? everyMax : static_cast<uint32_t>(every);
  JobBegin(progress, Msg(MImportTitle), total);
}

bool ImportStep(ImportSteps& s, uint32_t units) {
  s.pending += units;
  if (s.pending < s.every) return false;
  const uint32_t reported = s.pending;
  s.pending = 0;
  return JobStep(s.progress, reported);
}
