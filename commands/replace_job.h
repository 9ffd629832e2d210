// The unconfirmed replace as a job, and the steps the confirmed one takes
// one match at a time: the new text of a field for the current match, stored
// into the buffered record. The replacement keeps matched characters where
// it holds the wildcards: one per one-character wildcard, and runs sized so
// that the replacement covers the whole match.
//
// Every replace run ends:
//   E1 each step either moves the resume point inside the field to the right
//      or makes the field's text shorter; a zero-length match, or a store that
//      leaves the text as it was, moves past the match;
//   E2 a field whose edit text cannot be stored back (G, P, the system type,
//      Y and T of length 8, the "TOO LONG TO EDIT!" placeholder), or is a
//      memo reference (M), is never matched during a run, so nothing writes
//      it;
// and a run never leaves a record half replaced:
//   E3 the unconfirmed run replaces every match of a record in the record
//      buffer and then writes the record once, so the file holds each record
//      with all its replacements or with none; a failed write stops the run,
//      and the record's replacements are not counted;
// and no program that locks writes into it meanwhile:
//   E4 the unconfirmed run holds every family's file lock on the table
//      (table_locks.h) from before its first read to its end; a lock
//      another program holds refuses the run before anything is written
//      (kErrTableLocked).
#pragma once

#include "commands/search_job.h"

// Builds the field's new edit text for the job's match into buffer
// (kReplaceBufferSize bytes, room for the longest expansion); answers the
// length of the inserted text.
inline constexpr int kReplaceBufferSize = 1024;
int BuildReplacement(const DbfTable& table, const SearchJob& job, char* buffer);
// Stores the replacement for the job's match into the buffered record, not
// yet into the file, and sets the match point's resume to where the run
// goes on (E1).
void PutReplacement(DbfTable& table, SearchJob& job);
// Replaces every match in the job's fields and records (job.replacing set):
// from record 1, or with resume from the cursor record's current field on,
// where the confirmed replacements stopped. Count: the replacements written.
// A record that cannot be read or written ends the run with kJobFailed and
// error 2 (E3), a failed write with its record and code in the job; a lock another program holds refuses it with kJobRefused (E4).
JobOutcome ReplaceMatches(DbfTable& table, const MarkSet& marks, SearchJob& job, bool resume,
                          const JobProgress* progress);
