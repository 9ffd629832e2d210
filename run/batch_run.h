// What the batch commands (`tabulor export`, import, pack, info, check)
// share: their options as one plain record, the lines they say, the
// progress line with its interrupt, the table opened as a browse run opens
// it but without a screen, and the exit statuses. Each command fills the
// job of the screen's own command from its options and runs it.
#pragma once

#include <cstdint>

#include "engine/job_progress.h"
#include "shell/browser.h"
#include "shell/host_api.h"

// The program's exit statuses.
enum BatchStatus : int {
  kBatchDone = 0,
  kBatchRefused = 1,       // a wrong argument, a table that cannot be opened, input refused
  kBatchFailed = 2,        // failed part way, nothing replaced (check: findings)
  kBatchInterrupted = 130, // SIGINT: what was there before stays
};

inline constexpr int kBatchConditionsMax = 2;

// A command's options, as given (OEM texts of the call's words).
struct BatchOptions {
  const char* command = nullptr;
  const char* table = nullptr;     // TABLE
  const char* out = nullptr;       // export: OUT, "-" or null for standard output
  const char* from = nullptr;      // import: --from
  int format = -1;                 // export: ExportFormat, -1 by OUT's extension
  bool fixed = false;              // export: --format fixed (text padded to widths)
  bool standardOut = false;        // export: --standard
  const char* columns = nullptr;
  const char* sort = nullptr;
  bool alphabet = false;
  const char* where[kBatchConditionsMax] = {};
  int whereCount = 0;
  uint16_t join = 1;               // Combinator of two conditions: and
  const char* markedFrom = nullptr;
  const char* encoding = nullptr;
  const char* separator = nullptr;
  bool noHeader = false;
  bool deleted = false;
  bool structure = false;
  bool json = false;               // info
  bool lossy = false;              // import
  bool memo = false;               // pack: the memo file compacted too
  bool quiet = false;
  bool settings = false;
  uint8_t layoutChoice = 0;        // LayoutChoice: --own, --standard-layout
};

// The call being run: its writer and whether standard error is a terminal.
void BeginBatchCall(const BatchCall* call);
// Says a line (OEM, printf form, the line break added) on standard error,
// after "tabulor: ", or (stream 1) writes text as it is on standard output.
void BatchError(const char* format, ...);
void BatchWrite(const char* text);

// Reads the words after the command's name into o; kBatchDone, or
// kBatchRefused with the reason said.
int ParseBatchOptions(int argc, const char* const* argv, BatchOptions& o);

// The progress line on standard error (when it is a terminal, the run takes
// more than a second and --quiet is not given) and SIGINT as the request to
// stop. BatchInterrupted stays true once one came.
JobProgress BatchJobProgress(const BatchOptions& o);
bool BatchInterrupted();
// The exit status of a job's outcome.
int BatchStatusOf(const JobOutcome& outcome);

// Opens o.table in b for reading (or writing), as a browse run opens it:
// failures and notices said on standard error. For writing its kept index
// files follow (rebuilt after a recovered run). False when it does not open,
// or for writing when a change the indexes cannot follow would be refused.
bool BatchOpenTable(Browser& b, const BatchOptions& o, bool forWriting);
// The 0-based number of the field named name (any letter case), -1 for none.
int BatchFieldNamed(const Browser& b, const char* name, size_t length);

int BatchExport(Browser& b, const BatchOptions& o);
int BatchImport(Browser& b, const BatchOptions& o);
int BatchPack(Browser& b, const BatchOptions& o);
int BatchInfo(Browser& b, const BatchOptions& o);
int BatchCheck(Browser& b, const BatchOptions& o);
