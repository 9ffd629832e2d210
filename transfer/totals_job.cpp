// The totals job: one accumulator per field, summed record by record over
// the selection.
#include "transfer/totals_job.h"

#include "shell/messages.h"

JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress*, ColumnSum* sums) {
  for (uint32_t i = 0; i < job.count; ++i)
    sums[i] = ColumnSum{job.fields[i] >= 0 ? FieldAt(table, static_cast<uint32_t>(job.fields[i])) : nullptr, {}, false};
  FieldDesc* const savedField = table.currentField;
  const uint32_t n = table.header.recordCount;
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
  }
  table.currentField = savedField;
  return outcome;
}
