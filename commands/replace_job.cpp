// The replace run. The new text is built on the field's edit text in a
// buffer wide enough for the longest expansion (511 characters of text with
// a match widened to 255) and cut only where the field itself stops it,
// when stored.
#include "commands/replace_job.h"

#include <cstring>

#include "commands/walk_steps.h"
#include "engine/field_values.h"
#include "engine/table_locks.h"
#include "shell/messages.h"

int BuildReplacement(const DbfTable& table, const SearchJob& job, char* buffer) {
  const MatchPoint& match = job.match;
  const int n = static_cast<int>(FieldEditText(table, buffer));
  const int m = match.start < 0 ? 0 : (match.start > n ? n : match.start);
  const int k = match.length < 0 ? 0 : (match.length > n - m ? n - m : match.length);
  const char* replacement = job.replacement;
  const int c = static_cast<int>(strnlen(replacement, kTextMax - 1));
  const char anyChar = job.anyChar;
  const char anyRun = job.anyRun != anyChar ? job.anyRun : 0;
  const int q = CountRunWildcards(replacement, anyChar, anyRun);
  const int l = c - q;
  if (l == 0 && q > 0) return k;

  // The matched characters, then the text after the match, kept aside.
  char matched[kEditTextSize];
  char after[kEditTextSize];
  std::memcpy(matched, buffer + m, static_cast<size_t>(k));
  std::memcpy(after, buffer + m + k, static_cast<size_t>(n - m - k) + 1);
  const int extra = k > l ? k - l : 0;
  int out = m;
  int i = 0;  // position in the expansion
  int run = 0;
  const int last = kReplaceBufferSize - 1;
  for (int j = 0; j < c; ++j) {
    const char r = replacement[j];
    const int copies = r == anyRun ? extra / q + (run++ < extra % q ? 1 : 0) : 1;
    for (int copy = 0; copy < copies; ++copy, ++i) {
      const bool keep = r == anyRun || r == anyChar;
      const char ch = keep ? (i < k ? matched[i] : ' ') : r;
      if (out < last) buffer[out++] = ch;
    }
  }
  for (const char* p = after; *p && out < last; ++p) buffer[out++] = *p;
  buffer[out] = 0;
  return i;
}

void PutReplacement(DbfTable& table, SearchJob& job) {
  MatchPoint& match = job.match;
  char before[kEditTextSize];
  const size_t oldLength = FieldEditText(table, before);
  char text[kReplaceBufferSize];
  const int n = BuildReplacement(table, job, text);
  SetFieldText(table, text);
  char now[kEditTextSize];
  const size_t newLength = FieldEditText(table, now);
  // E1: the text moved on, or the run steps past the match.
  const bool advanced = std::strcmp(before, now) != 0 && (n > 0 || newLength < oldLength);
  int offset = n;
  if (!advanced) {
    offset = n > match.length ? n : match.length;
    if (offset < 1) offset = 1;
  }
  match.resume = static_cast<int16_t>(offset);
}

namespace {

// The run of ReplaceMatches under the table's file locks.
JobOutcome ReplaceUnderLocks(DbfTable& table, const MarkSet& marks, SearchJob& job, bool resume,
                             const JobProgress* progress) {
  JobOutcome outcome;
  const uint32_t n = table.header.recordCount;
  uint32_t r = resume ? job.cursor : 1;
  int first = resume || !job.allColumns ? job.current : 0;
  const int last = job.allColumns ? job.fieldCount - 1 : job.current;
  job.match.resume = 0;
  // A fresh walk from record 1 starts every field at its first character.
  if (!resume) job.match.start = 0;
  TextSearch t;
  PrepareTextSearch(job, &t);
  WalkSteps steps = BeginWalk(progress, r - 1, n);
  for (;; ++r) {
    r = NextVisitedRecord(marks, job, r, n);
    if (r == 0) break;
    if (WalkStop(steps, r)) return {kJobCancelled, 0, outcome.count};
    if (ReadRecord(table, r) != kRecordOk) return {kJobFailed, kErrRecord, outcome.count};
    // E3: every match of the record is replaced in the buffer, then the
    // record is written once.
    uint32_t replaced = 0;
    for (int i = first; i <= last; ++i) {
      while (MatchField(table, t, job.match, job.fields[i])) {
        PutReplacement(table, job);
        ++replaced;
      }
    }
    if (replaced != 0) {
      const int written = WriteRecord(table);
      if (written != kRecordOk) {
        job.failedRecord = r;
        job.failedWrite = written;
        return {kJobFailed, kErrRecord, outcome.count};
      }
    }
    outcome.count += replaced;
    first = job.allColumns ? 0 : job.current;
  }
  return outcome;
}

}  // namespace

JobOutcome ReplaceMatches(DbfTable& table, const MarkSet& marks, SearchJob& job, bool resume,
                          const JobProgress* progress) {
  job.failedRecord = 0;
  job.failedWrite = kRecordOk;
  if (!HasCurrentField(job)) return JobOutcome{};
  // E4: the run holds the table's file locks from its first read to its end.
  if (!TakeTableLocks(table)) return {kJobRefused, kErrTableLocked, 0};
  const JobOutcome outcome = ReplaceUnderLocks(table, marks, job, resume, progress);
  ReleaseTableLocks(table);
  return outcome;
}
