// The run record of one export (ExportRun: the table, the job, the progress,
// the outcome so far, the resolved columns and the walk with its sort state)
// and the record walks: which records a writer gets and in which order.
// The sequential walk hands out every record in file order, the selected walk
// the selected records in record-number order, the sorted walk the
// candidates (the selected records, or all) in key order. Each call of
// run.next leaves the next record in the table's record buffer and answers
// 1, or answers 0 at the end, when the progress asked to stop (the outcome
// becomes kJobCancelled), or after a failure: a record that cannot be read
// (error 2) or a sort spill file that cannot be made, written or read (the
// note names it, a full disk as such) makes the outcome kJobFailed, so the writer does not count the export as
// finished.
//
// The sorted walk collects (key, record number) entries of the candidates in
// record order, skipping deleted records when asked, sorts them in runs as
// large as the job's sort memory holds and merges the runs (sort_runs.h), so
// its output is the order of key 1, then key 2, then key 3, each ascending or
// descending (text keys by the job's ranks of their bytes, or the bytes),
// equal keys in record-number order. Unless records are so long that memory
// would hold fewer than 64 of them, each entry carries its record's bytes, so
// the records come out of the merge instead of being read again by number in
// key order.
#pragma once

#include "transfer/export_job.h"
#include "transfer/sort_runs.h"

// A column of the job with its field (null for none), the kind of its
// values and the way they are read (export_values.h), and its width in a
// fixed-width text.
struct RunColumn {
  const ExportColumn* column;
  FieldDesc* field;
  uint8_t kind;
  uint8_t reading;  // ValueReading
  uint32_t width;
};

struct WalkState {
  uint32_t stepEvery;   // records between two questions to the progress
  uint32_t pending;     // records not yet reported to the progress
  bool sorting;         // the sort state is held
  bool collected;       // the sorted walk has collected its entries
  uint32_t keyCount;
  const FieldDesc* keys[kExportKeysMax];
  bool descending[kExportKeysMax];
  uint32_t keyBytes;    // slots and record number
  uint32_t entrySize;   // keyBytes, and the record when carried
  bool carry;           // entries carry the record's bytes
  SortRuns runs;
};

struct ExportRun {
  DbfTable& table;
  const ExportJob& job;
  const JobProgress* progress;
  ExportNote* note = nullptr;           // null when the caller wants no note
  JobOutcome outcome{};                 // count: the records handed out
  RunColumn* columns = nullptr;         // the job's columns (run memory); text, HTML and CSV leave system fields out
  uint32_t columnCount = 0;
  char* text = nullptr;                 // the value being written (export_values.h)
  uint8_t* memoBlock = nullptr;         // one block of the memo file
  int (*next)(ExportRun& run) = nullptr;
  uint32_t position = 0;                // the record handed out last
  WalkState walk{};
};

// The job's columns with their fields in run memory; false without memory
// (the outcome then says so).
bool ResolveColumns(ExportRun& run);
// Chooses and prepares the walk for the job (the sort keys, the selection)
// and begins the progress; spill files of a sort go beside the target.
// False when the export cannot run: no candidates (refused, error 2), no
// memory for the sort (error 4).
bool PrepareExportWalk(ExportRun& run);
// Releases what the walk holds (the sort state and its spill files). Every
// writer calls it when it stops, however it stops; harmless twice.
void EndExportWalk(ExportRun& run);
// The run's end in failure: the outcome kJobFailed (or code) with the error,
// and the walk ended.
void FailExport(ExportRun& run, int error, int code = kJobFailed);
// The same with a line of its own (the note; error 21's box).
void FailExportLine(ExportRun& run, int message, uint32_t record, const char* field, int code = kJobFailed);
// The run failed on the file at path: message MCannotOpen (error 21),
// MCannotWrite or MDiskFull (error 23) in the note with the path.
void FailExportFile(ExportRun& run, const char* path, int message);
// The message of a failed write or flush: MDiskFull when the disk is full.
int WriteFailureMessage(bool diskFull);
