// The totals job: one accumulator per field, summed record by record over
// the selection, the progress told in batches of selected records.
#include "transfer/totals_job.h"

#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

// About this many questions to the progress over a job (each costs the
// screen a console query and a yield), and at most this many records
// between two.
constexpr uint32_t kStepsPerJob = 256;
constexpr uint32_t kBatchMax = 65536;

}  // namespace

JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress* progress, ColumnSum* sums) {
  for (uint32_t i = 0; i < job.count; ++i)
    sums[i] = ColumnSum{job.fields[i] >= 0 ? FieldAt(table, static_cast<uint32_t>(job.fields[i])) : nullptr, {}, false};
  FieldDesc* const savedField = table.currentField;
  const uint32_t n = table.header.recordCount;
  const uint32_t selected = job.selection.words ? job.selection.count : n;
  uint32_t batch = selected / kStepsPerJob;
  batch = batch < 1 ? 1 : batch > kBatchMax ? kBatchMax : batch;
  JobBegin(progress, Msg(MTotalsTitle), selected);
  uint32_t pending = 0;
  JobOutcome outcome{};
  // r in 64 bits: a count of 2^32 - 1 would never be passed by a 32-bit one.
  for (uint64_t r = 1; r <= n; ++r) {
    if (!IsSelected(job.selection, static_cast<uint32_t>(r))) continue;
    if (ReadRecord(table, static_cast<uint32_t>(r)) != kRecordOk) {
      outcome = {kJobFailed, kErrRecord, outcome.count};
      break;
    }
    ++outcome.count;
    for (uint32_t i = 0; i < job.count; ++i) {
      ColumnSum& c = sums[i];
      if (c.field == nullptr || c.overflow) continue;
      table.currentField = const_cast<FieldDesc*>(c.field);
      if (!AddFieldToTotal(table, &c.total)) c.overflow = true;
    }
    if (++pending == batch) {
      pending = 0;
      if (JobStep(progress, batch)) {
        outcome.code = kJobCancelled;
        break;
      }
    }
  }
  table.currentField = savedField;
  return outcome;
}
