// The totals job: one set of figures per field, added record by record over
// the selection.
#include "transfer/totals_job.h"

#include "shell/messages.h"

namespace {

void Add(ColumnSum& c, const FieldNumber& n) {
  if (n.real) {
    c.realSum += n.value;
    if (c.count == 0 || n.value < c.realLeast) c.realLeast = n.value;
    if (c.count == 0 || n.value > c.realGreatest) c.realGreatest = n.value;
  } else {
    if (!WideAdd(c.sum, n.units, &c.sum)) {
      c.overflow = true;
      return;
    }
    if (c.count == 0 || WideCompare(n.units, c.least) < 0) c.least = n.units;
    if (c.count == 0 || WideCompare(n.units, c.greatest) > 0) c.greatest = n.units;
  }
  ++c.count;
}

}  // namespace

bool IsTotalledForm(FieldForm form) { return IsNumberForm(form) && form != kFormDoubleTime; }

JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress*, ColumnSum* sums) {
  for (uint32_t i = 0; i < job.count; ++i) {
    sums[i] = ColumnSum{};
    const FieldDesc* f = job.fields[i] >= 0 ? FieldAt(table, static_cast<uint32_t>(job.fields[i])) : nullptr;
    sums[i].field = f && IsTotalledForm(f->form) ? f : nullptr;
    if (!sums[i].field) continue;
    sums[i].real = TotalIsReal(*f);
    sums[i].decimals = f->form == kFormCurrency ? 4 : f->form == kFormNumberText ? f->decimals : 0;
  }
  FieldDesc* const savedField = table.currentField;
  const uint32_t n = table.header.recordCount;
  JobOutcome outcome{};
  FieldNumber number;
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
      const int read = ReadFieldNumber(table, &number);
      if (read == kNumberRead) Add(c, number);
      else if (read == kNumberBeyond) c.overflow = true;
    }
  }
  table.currentField = savedField;
  return outcome;
}
