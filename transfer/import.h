// Import (Shift+F9): records of another table appended to this one, field by
// field where the names match. Draws itself; kCommandChanged when records
// were appended and a repaint is due. The job's filling and the failure's
// report are the batch import's too.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"
#include "transfer/import_job.h"
#include "transfer/table_charset.h"

CommandResult ImportRecords(Browser& b);
// True for a name ending in .csv (any letter case): a CSV source.
bool IsCsvName(const char* path);
// The job for the source at path: a CSV file (csv; read in the open table's
// code page, charset, which must outlive the job), else a table; no
// question about refused values (null: all taken).
void FillImportJob(const Browser& b, const char* path, bool csv, ImportJob& job, TableCharset& charset);
// The boxes of a failed import: the one naming the source, the full disk
// naming its file, or the error's.
void ReportImportFailure(const Browser& b, const char* path, const JobOutcome& outcome, const ImportNote& note);
