// Export (F9) on the browse screen: the dialog that stores the target,
// format, options and sort keys in the Browser, the export job filled from
// those choices (export_job.h), and its run with the progress meter and the
// boxes: the failure's, or the completion message with the time taken.
#pragma once

#include <cstdint>

#include "shell/browser.h"
#include "transfer/export_job.h"

// 0 when an export is to run (the choices are stored), else nothing is
// written; the refusals of the dialog are reported.
int ExportDialog(Browser& b);
// exportName and the extension of exportFormat (".txt", ".htm", ".dbf").
void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]);
// The job of the Browser's choices: its shown columns (in *columns, run
// memory the caller frees after the run), the marks, the keys, the options,
// the conversion and the export masks. The sort buffer is lowered to the
// number of records to export, as the dialog shows it next time. False
// without memory (nothing reported).
bool FillExportJob(Browser& b, ExportJob& job, ExportColumn** columns);
// The box of a refused or failed export: its note's line, or its error's.
void ReportExportFailure(const Browser& b, const JobOutcome& outcome, const ExportNote& note);
// The job of the choices run with the meter, then its box.
void ExportFromChoices(Browser& b);
