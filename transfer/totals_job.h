// Column totals as a job: the sums of some numeric fields over a selection
// of records, with how many values each sum holds and the least, the
// greatest and the average of them, answered as plain data, with no screen.
// The browse screen's F6 (totals.h) chooses the shown numeric columns and
// the marked records and shows the figures in a menu; a test or a batch
// command fills the job directly. A null field, or a number field whose
// bytes are no number, adds nothing and is not counted.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/job_progress.h"
#include "engine/mark_bits.h"

struct TotalsJob {
  const int16_t* fields = nullptr;  // 0-based numbers of the fields to sum (IsTotalledForm)
  uint32_t count = 0;
  RecordSelection selection;        // the records summed, deleted ones included
};

// The forms a total is made of: the numbers, but not the system's B, whose
// double is a date-time.
bool IsTotalledForm(FieldForm form);

// The figures of one field. Integers are summed exactly in 128 bits, in the
// field's units (ReadFieldNumber), doubles as doubles (real); the sum of the
// values of a field below 21 digits over 2^32 records always fits. overflow
// is set only for digits beyond 128 bits, which no storable value has.
struct ColumnSum {
  const FieldDesc* field = nullptr;  // null for a number that names no field
  bool real = false;
  uint8_t decimals = 0;
  uint64_t count = 0;                // values summed
  WideInt sum, least, greatest;      // integers
  double realSum = 0, realLeast = 0, realGreatest = 0;
  bool overflow = false;
};

// Sums job.fields into sums (job.count entries). The outcome: kJobDone
// (count: the records summed), kJobFailed with error 2 when a record cannot
// be read, kJobCancelled when the progress asked to stop (the sums are then
// partial and mean nothing). The progress gets one phase of the selected
// records, told in batches. The table's current field is its own again
// afterwards.
JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress* progress, ColumnSum* sums);
