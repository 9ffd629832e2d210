// Import as a job: the records of another table appended to the open one,
// with no screen. The browse screen's Shift+F9 (import.h) asks for the source
// and answers the job's question about refused values with a box; a test or
// a batch command fills the job directly.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/job_progress.h"

// What the import tells before it appends: the values copied as text that
// the open table cannot hold (how many, and the first one), and the source
// records whose flag byte is neither ' ' nor '*' (they come in live, as the
// engine reads such a flag everywhere, with the flag ' ').
struct ImportRefusals {
  uint32_t count = 0;
  uint32_t record = 0;              // the source record of the first
  const FieldDesc* field = nullptr; // its field of the open table
  char text[kFieldTextSize] = {};   // its text
  uint32_t oddFlags = 0;            // records with another flag byte
  uint32_t oddFlagRecord = 0;       // the first of them
};

struct ImportJob {
  const char* source = nullptr;        // the table whose records are appended
  const char* memoList = nullptr;      // the memo extension list its memo file is found with
  const char* scratchBeside = nullptr; // the open table's path: memo texts pass through a file beside it
  // Asked once, before anything is appended, when some values cannot be
  // held or some flag bytes are odd: true imports every record (those fields
  // left empty, those records live), false nothing (the outcome is then
  // kJobCancelled). Null: true.
  bool (*acceptRefusals)(void* context, const ImportRefusals& refusals) = nullptr;
  void* context = nullptr;
};

// What a failed import says beyond its error code: the message of the box
// that names the source (it cannot be opened, or a record or memo of it
// cannot be read), 0 for none.
struct ImportNote {
  int sourceMessage = 0;
};

// Appends the source's records (import_job.cpp holds the invariants). The
// outcome's count is the number of records appended, which stay whatever
// the code: kJobDone; kJobRefused when the source does not open (the note)
// or no field matches; kJobCancelled when the refusals were not accepted;
// kJobFailed with error 2 (the open table), error 4, or the note (the
// source), or both. The progress is not stepped yet: the screen shows no
// meter for the import.
JobOutcome RunImport(DbfTable& table, const ImportJob& job, const JobProgress* progress, ImportNote* note);
