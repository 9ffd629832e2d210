// What a job reports while it runs and how it ends. A job is a long operation
// on an open table (export, import, pack, totals, search, replace): a plain
// record of what to do and a function that runs it. The job knows nothing of
// a screen; its caller hands it a JobProgress, which the browse screen answers
// with the progress meter and Esc, a batch command with a line on standard
// error and its interrupt, and a test with nothing or a stop at a chosen step.
// A job never shows a message itself: it answers a JobOutcome, and the caller
// reports the error code it carries (ReportError on the screen, a line on
// standard error in a batch run).
#pragma once

#include <cstdint>

struct JobProgress {
  void* context = nullptr;
  // A phase of `total` steps begins; label is the meter's text (may be null).
  void (*begin)(void* context, const char* label, uint64_t total) = nullptr;
  // `units` more steps of the phase are done; true when the caller wants the
  // job to stop.
  bool (*step)(void* context, uint64_t units) = nullptr;
};

// How a job ended.
enum JobCode : int {
  kJobDone = 0,       // everything asked was done
  kJobCancelled = 1,  // stopped at the caller's request; the job's rules say what stays
  kJobRefused = 2,    // nothing was done: the input or the table does not allow it
  kJobFailed = 3,     // failed part way; the job's rules say what stays
};

struct JobOutcome {
  int code = kJobDone;  // JobCode
  int error = 0;        // the error code the caller reports (the message catalogue's), 0 none
  uint64_t count = 0;   // what the job counts: records written, matches marked, ...
};

// A phase begins; harmless without a progress.
inline void JobBegin(const JobProgress* progress, const char* label, uint64_t total) {
  if (progress && progress->begin) progress->begin(progress->context, label, total);
}
// True when the caller asks the job to stop; never without a progress.
inline bool JobStep(const JobProgress* progress, uint64_t units) {
  return progress && progress->step && progress->step(progress->context, units);
}
