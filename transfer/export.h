// Export (F9) on the browse screen: the dialog that stores the target,
// format, options and sort keys in the Browser, the export job filled from
// those choices (export_job.h), and its run with the progress meter and the
// boxes: the failure's, or the completion message with the time taken.
#pragma once

#include <cstdint>

#include "shell/browser.h"
#include "transfer/export_job.h"
#include "transfer/table_charset.h"

// 0 when an export is to run (the choices are stored), else nothing is
// written; the refusals of the dialog are reported.
int ExportDialog(Browser& b);
// The file the export writes: exportName as typed when it ends in an
// extension of the format's kind (.dbf for DBF; .txt, .csv, .tsv, .htm or
// .html for the text formats; letter case aside), else exportName with the
// format's own (".txt", ".htm", ".dbf", ".csv").
void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]);
// True when target is the open table or its memo file (error 7: an export
// never writes over what it reads).
bool IsOwnSource(const Browser& b, const char* target);

// What a job filled from the Browser points to, in run memory the caller
// frees after the run (FreeExportJobParts).
struct ExportJobParts {
  ExportColumn* columns = nullptr;
  TableCharset* charset = nullptr;  // the table's code page (CSV in UTF-8, the alphabet)
  uint8_t* ranks = nullptr;         // the alphabet's ranks of the bytes
};
// The job of the Browser's choices: its shown columns, the marks, the keys
// and their order, the options, the conversion or the CSV encoding and the
// export masks. False without memory (nothing reported).
bool FillExportJob(Browser& b, ExportJob& job, ExportJobParts& parts);
void FreeExportJobParts(ExportJobParts& parts);
// The box of a refused or failed export: its note's line naming its file
// (target, when the note names none), or its error's.
void ReportExportFailure(const Browser& b, const char* target, const JobOutcome& outcome, const ExportNote& note);
// The job of the choices run with the meter, then its box: the completion
// message; after a stop the question whether to keep the part written.
void ExportFromChoices(Browser& b);
