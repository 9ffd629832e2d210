// The progress of a walk over records: a phase of the records after
// `before` up to `last`, passed on to the job's progress in batches, so that
// a walk over a million records asks its caller a few thousand times rather
// than once a record. The phase begins with the first batch: a walk over
// fewer records than a batch shows no meter and reads no key. Without a
// progress it costs a test and nothing else.
#pragma once

#include <cstdint>

#include "engine/job_progress.h"

inline constexpr uint32_t kWalkBatch = 256;

struct WalkSteps {
  const JobProgress* progress;
  const char* label;
  uint64_t total;
  uint32_t reached;  // the last record counted
  uint64_t pending;  // records counted, not yet passed on
  bool begun;
};

inline WalkSteps BeginWalk(const JobProgress* progress, const char* label, uint32_t before, uint32_t last) {
  return {progress, label, last > before ? uint64_t{last - before} : 0, before, 0, false};
}

// Counts the records up to r as reached; true when the caller asks the walk
// to stop before r.
inline bool WalkStop(WalkSteps& steps, uint32_t r) {
  if (!steps.progress) return false;
  steps.pending += r - steps.reached;
  steps.reached = r;
  if (steps.pending < kWalkBatch) return false;
  if (!steps.begun) {
    JobBegin(steps.progress, steps.label, steps.total);
    steps.begun = true;
  }
  const uint64_t units = steps.pending;
  steps.pending = 0;
  return JobStep(steps.progress, units);
}
