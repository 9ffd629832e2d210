// Export as a job: a plain record of what to write (ExportJob) and the one
// function that writes it from an open table (RunExport), knowing nothing of
// the screen. The browse screen fills the job from the Browser's choices
// (export.h); a test or a batch command fills it directly. Behind RunExport
// are the record walks (export_walk.h), the value texts (export_values.h)
// and the four writers, each with its invariants (export_text.cpp,
// export_html.cpp, export_csv.cpp, export_dbf.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/buffered_writer.h"
#include "engine/dbf_table.h"
#include "engine/file_rewrite.h"
#include "engine/job_progress.h"
#include "engine/mark_bits.h"
#include "shell/answers.h"

// Characters of a column title, as many as the browse screen's.
inline constexpr int kExportTitleMax = 25;

// One column of the export, in the order the columns are written.
struct ExportColumn {
  int16_t field = -1;                    // 0-based field number; -1 for none
  int16_t width = 0;                     // the column's cells with its separator (a fixed-width piece is one less)
  char title[kExportTitleMax + 1] = {};  // terminated, in the table's code page
};

inline constexpr int kExportKeysMax = 3;

struct ExportSortKey {
  int16_t field = -1;  // 0-based field number; -1 ends the keys
  bool descending = false;
};

// How titles and text values are converted on their way out.
enum ConversionKind : uint8_t {
  kConvertNone = 0,
  kConvertOemToAnsi = 1,  // the platform's OEM to ANSI conversion
  kConvertAnsiToOem = 2,  // and back
  kConvertByTable = 3,    // every byte through table
};

struct TextConversion {
  uint8_t kind = kConvertNone;           // ConversionKind
  const unsigned char* table = nullptr;  // kConvertByTable: the byte each byte becomes (256)
};

// Converts a terminated text in place.
void ConvertText(const TextConversion& conversion, char* text);
// The same for text[0, n), which may hold zero bytes (a memo's text).
void ConvertSpan(const TextConversion& conversion, char* text, size_t n);

// How the CSV writer encodes its text.
enum TextEncoding : uint8_t {
  kEncodeAsStored = 0,  // the table's bytes, after the job's conversion
  kEncodeUtf8 = 1,      // each byte as its character of the table's code page (pageChars)
  kEncodeUtf8Bom = 2,   // the same after a byte-order mark
};

// Characters of a memo text the text and HTML writers show at most; the CSV
// writer writes memo texts whole.
inline constexpr uint32_t kMemoBoundDefault = 4000;
// Bytes of sort entries held in memory at a time.
inline constexpr uint32_t kSortMemoryDefault = 8u << 20;

struct ExportJob {
  uint16_t format = kExportText;        // ExportFormat
  char target[kRewritePathMax] = {};    // the file written, extension included
  // Text, HTML, CSV: when its put is set, the bytes go to this sink as they
  // are made (standard output) instead of to target: no file is made or
  // replaced, and a stop ends the stream where it is. target then only
  // names it in a failure's note.
  WriterSink stream;
  const ExportColumn* columns = nullptr;
  uint32_t columnCount = 0;
  RecordSelection selection;            // the candidates
  ExportSortKey keys[kExportKeysMax];   // no key: file order
  // Text keys (C, V) compare by these ranks of their bytes (256 entries;
  // equal ranks sort alike, record order deciding), null: by the bytes.
  const uint8_t* keyRanks = nullptr;
  uint32_t sortMemory = kSortMemoryDefault;  // bytes of sort entries in memory; more go through spill files
  bool skipDeleted = false;
  bool structureOnly = false;           // no records: the titles (text, HTML, CSV) or the empty table (DBF)
  bool header = false;                  // text, HTML, CSV: a line of titles first
  bool fixedWidth = false;              // text: pieces padded to their columns' widths
  uint8_t separator = 0;                // text: the byte between two pieces, 0 for none; CSV: ',' ';' or tab
  TextConversion conversion;            // titles and text values
  char charset[64] = {};                // HTML: the character set the document names, "" for none
  uint8_t encoding = kEncodeAsStored;   // CSV: TextEncoding
  // CSV in UTF-8: the character of each byte (256; kPlatNoChar for none);
  // null when the text is UTF-8 already (written as it is).
  const uint32_t* pageChars = nullptr;
  bool isoDates = true;                 // CSV: D and T values in ISO form; false: through the masks
  uint32_t memoBound = kMemoBoundDefault;  // text, HTML: characters of a memo text at most
  // The table's compiled D and T masks while the job runs: text and HTML
  // show D and T values through them, and CSV when isoDates is false.
  const uint8_t* dateMask = nullptr;
  const uint8_t* dateTimeMask = nullptr;
  int16_t dbfVersion = -1;              // DBF: the version byte, -1 for the table's own
  bool standardLayout = false;          // DBF: a table of this system's layout written in the standard one
  // A stop with records written: keepPart (when given) is asked whether the
  // part written replaces the target, else keepCancelled says it; otherwise
  // the target stays as it was.
  bool keepCancelled = false;
  bool (*keepPart)(void* context, uint64_t records) = nullptr;
  void* context = nullptr;
  // DBF: the code page of the text written (after the conversion), which the
  // new table's mark names; 0 keeps the open table's mark. With
  // dbfCodePageFile (the open table had a .cpg), or for UTF-8, which no mark
  // names, a .cpg beside the new table names it too.
  int dbfCodePage = 0;
  bool dbfCodePageFile = false;
};

// What the box of a failed export says in place of its error code's line
// (message 0: the error code's own box). The message takes record and field,
// the field alone, version, or name, as its text asks for them. file names
// the file that failed when it is not the target (the memo file, a spill
// file); "" for the target.
struct ExportNote {
  int message = 0;
  uint32_t record = 0;
  char field[11] = {};
  unsigned version = 0;
  char name[kRewritePathMax] = {};
  char file[kRewritePathMax] = {};
  int recovery = 0;  // PairRecovery of an earlier export to the target, put right first
};

// Writes the export. The outcome: kJobDone; kJobCancelled (count records
// were handed out; the target replaced by them only when the job says keep,
// else as it was); kJobRefused before anything was written; kJobFailed with
// the target as it was. error carries the code to report, or note (when
// given) the line and the file. The table's masks are its own again
// afterwards.
JobOutcome RunExport(DbfTable& table, const ExportJob& job, const JobProgress* progress, ExportNote* note);
