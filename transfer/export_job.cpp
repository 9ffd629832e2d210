// RunExport: the columns resolved, the walk prepared, the writer of the
// format run, and everything the run held released.
#include "transfer/export_job.h"

#include <cstring>

#include "engine/engine_heap.h"
#include "platform/platform.h"
#include "transfer/export_output.h"
#include "transfer/export_values.h"

void ConvertText(const TextConversion& conversion, char* text) {
  switch (conversion.kind) {
    case kConvertOemToAnsi: PlatOemToAnsi(text, text); break;
    case kConvertAnsiToOem: PlatAnsiToOem(text, text); break;
    case kConvertByTable:
      // The index goes through unsigned char because a plain char may be signed, and a byte from
      // 0x80 up would then index before the table.
      for (char* p = text; *p; ++p) *p = static_cast<char>(conversion.table[static_cast<unsigned char>(*p)]);
      break;
    default: break;
  }
}

// A last run not ended within n needs a zero byte at text[n], since ConvertText stops only there.
// With "ab\0cd" and n = 5, at goes 0, 3, 6 and both runs are converted.
void ConvertSpan(const TextConversion& conversion, char* text, size_t n) {
  // Zero bytes stay; the runs between them are converted.
  for (size_t at = 0; at < n; at += std::strlen(text + at) + 1) ConvertText(conversion, text + at);
}

JobOutcome RunExport(DbfTable& table, const ExportJob& job, const JobProgress* progress, ExportNote* note) {
  if (note) *note = ExportNote{};
  ExportRun run{table, job, progress, note};
  const uint8_t* const dateMask = table.dateMask;
  const uint8_t* const dateTimeMask = table.dateTimeMask;
  table.dateMask = job.dateMask;
  table.dateTimeMask = job.dateTimeMask;
  // Without resolved columns the walk is not prepared, and no writer runs unless both steps
  // succeed.
  if (ResolveColumns(run) && PrepareExportWalk(run)) {
    switch (job.format) {
      case kExportText: WriteTextExport(run); break;
      case kExportHtml: WriteHtmlExport(run); break;
      case kExportDbf: WriteDbfExport(run); break;
      case kExportCsv: WriteCsvExport(run); break;
      default: break;
    }
  }
  // Reached on failure too, so these releases must cope with a run only partly set up.
  EndExportWalk(run);
  EndValues(run);
  EngineFree(run.columns);
  table.dateMask = dateMask;
  table.dateTimeMask = dateTimeMask;
  return run.outcome;
}
