// The totals job: one set of figures per field, added record by record over
// the selection, the progress told in batches of selected records.
#include "transfer/totals_job.h"

#include "shell/host_calls.h"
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

// About this many questions to the progress over a job (each costs the
// screen a console query and a yield), and at most this many records
// between two.
constexpr uint32_t kStepsPerJob = 256;
constexpr uint32_t kBatchMax = 65536;

}  // namespace

bool IsTotalledForm(FieldForm form) { return IsNumberForm(form) && form != kFormDoubleTime; }

JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress* progress, ColumnSum* sums) {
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
  const uint32_t selected = job.selection.words ? job.selection.count : n;
  uint32_t batch = selected / kStepsPerJob;
  batch = batch < 1 ? 1 : batch > kBatchMax ? kBatchMax : batch;
  JobBegin(progress, Msg(MTotalling), selected);
  uint32_t pending = 0;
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
