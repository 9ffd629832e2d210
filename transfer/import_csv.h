// The CSV source of the import job (import_job.h): the rows of a CSV file
// appended to the open table, its columns matched to fields by name.
#pragma once

#include "transfer/import_job.h"

JobOutcome RunCsvImport(DbfTable& table, const ImportJob& job, const JobProgress* progress, ImportNote& note);
