// The record walks of an export: which records a writer gets and in which
// order. SequentialWalk hands out every record in file order, MarkedWalk the
// marked records in record-number order, SortedWalk the candidates (the
// marked records, or all) in key order. Each call leaves the next record in
// the table's record buffer and answers 1, or answers 0 at the end, after Esc
// in the progress meter, or after a failure: a record that cannot be read
// (error 2) or a sort spill file that cannot be written or read (error 21)
// is reported and sets exportStatus to 11, so the writer does not count the
// export as finished.
//
// The sorted walk collects (key, record number) entries of the candidates in
// record order, skipping deleted records when asked, sorts them in runs of
// sortBufferSize entries and merges the runs (sort_runs.h), so its output is
// the order of key 1, then key 2, then key 3, each ascending or descending,
// equal keys in record-number order. While sortBufferSize records fit in
// 16 MiB, each entry carries its record's bytes, so the records come out of
// the merge instead of being read again by number in key order.
#pragma once

#include "shell/browser.h"

int SequentialWalk(Browser& b);
int MarkedWalk(Browser& b);
int SortedWalk(Browser& b);

// Chooses and prepares the walk for the options in b (the sort keys, the
// marks), lowers sortBufferSize to the number of records to export and
// starts the progress meter; spill files of a sort go beside target. 0 when
// the export can run; 1 when not (error 2 for an unmarked export of a table
// without records, error 4 without memory for the sort, both reported).
int PrepareExportWalk(Browser& b, const char* target);
// Releases what the walk holds (the sort state and its spill files). Every
// writer calls it when it stops, however it stops.
void EndExportWalk(Browser& b);
