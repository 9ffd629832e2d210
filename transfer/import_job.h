// Import as a job: the records of another table, or the rows of a CSV file,
// appended to the open one, with no screen. The browse screen's Shift+F9
// (import.h) asks for the source and answers the job's question about
// refused values with a box; a test or a batch command fills the job
// directly.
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

enum ImportSource : uint8_t {
  kImportTable = 0,  // a DBF table
  kImportCsv = 1,    // a CSV file (import_csv.cpp)
};

// How the CSV file's text is read.
enum CsvEncoding : uint8_t {
  kCsvDetect = 0,   // UTF-8 when it has a byte-order mark or every byte is UTF-8, else the table's code page
  kCsvUtf8 = 1,
  kCsvAsStored = 2, // the bytes of the table's code page
};

struct ImportJob {
  const char* source = nullptr;        // the table or file whose records are appended
  const char* memoList = nullptr;      // the memo extension list its memo file is found with
  const char* scratchBeside = nullptr; // the open table's path: memo texts pass through a file beside it
  // Asked once, before anything is appended, when some values cannot be
  // held or some flag bytes are odd: true imports every record (those fields
  // left empty, those records live), false nothing (the outcome is then
  // kJobCancelled). Null: true.
  bool (*acceptRefusals)(void* context, const ImportRefusals& refusals) = nullptr;
  void* context = nullptr;
  // The code page the open table names (its mark or .cpg; 0 none). When the
  // source names another one, text values and memo texts are recoded into
  // it, and a value with a character it lacks is a refusal.
  int tableCodePage = 0;
  uint8_t kind = kImportTable;         // ImportSource
  // CSV: the separator (0: the first line's own, ',' ';' or tab), the
  // encoding, the table's code page (the character of each byte, for UTF-8
  // text; null: the table's text is UTF-8 itself and takes it as it is),
  // and the masks D and T values may have besides the ISO forms (null: none).
  uint8_t separator = 0;
  uint8_t encoding = kCsvDetect;
  const uint32_t* pageChars = nullptr;
  const uint8_t* dateMask = nullptr;
  const uint8_t* dateTimeMask = nullptr;
};

// What a failed import says beyond its error code: the message of the box
// that names the source (it cannot be opened, a record or memo of it cannot
// be read, a CSV file's line is broken: line), 0 for none; and when the open
// table or its memo file could not be written because the disk is full,
// that file.
struct ImportNote {
  int sourceMessage = 0;
  uint32_t line = 0;
  bool diskFull = false;
  const char* file = nullptr;
};

// Appends the source's records (import_job.cpp holds the invariants). The
// outcome's count is the number of records appended, which stay whatever
// the code: kJobDone; kJobRefused when the source does not open (the note)
// or no field matches; kJobCancelled when the refusals were not accepted or
// the progress asked to stop (the import is then taken back whole: nothing
// is appended); kJobFailed with error 2 (the open table; the note says
// when the disk is full), error 4, or the note (the source), or both. The
// progress hears one phase, a step for each source record of each pass.
JobOutcome RunImport(DbfTable& table, const ImportJob& job, const JobProgress* progress, ImportNote* note);
