// Column totals as a job: the sums of some numeric fields over a selection
// of records, answered as plain data, with no screen. The browse screen's F6
// (totals.h) chooses the shown numeric columns and the marked records and
// shows the sums in a menu; a test or a batch command fills the job directly.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/job_progress.h"
#include "engine/mark_bits.h"

struct TotalsJob {
  const int16_t* fields = nullptr;  // 0-based numbers of the fields to sum (IsNumberForm)
  uint32_t count = 0;
  RecordSelection selection;        // the records summed, deleted ones included
};

// The sum of one field: an integer or a double as TotalIsReal says; after an
// overflow (a value or the sum beyond 64 bits) the total means nothing.
struct ColumnSum {
  const FieldDesc* field = nullptr;  // null for a number that names no field
  FieldTotal total{};
  bool overflow = false;
};

// Sums job.fields into sums (job.count entries). The outcome: kJobDone
// (count: the records summed), kJobFailed with error 2 when a record cannot
// be read, kJobCancelled when the progress asked to stop (the sums are then
// partial and mean nothing). The progress gets one phase of the selected
// records, told in batches. The table's current field is its own again
// afterwards.
JobOutcome RunTotals(DbfTable& table, const TotalsJob& job, const JobProgress* progress, ColumnSum* sums);
