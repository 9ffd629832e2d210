// The fixture of the export tests that call the plug-in's routines: a table
// written into the test's folder and opened as a browse run opens it (the
// settings loaded, the columns built, the export choices at their start-up
// values), and one export run the way F9 runs it after a confirmed dialog:
// the job filled from the Browser's choices, run with the screen's progress,
// its failure reported.
#pragma once

#include <string>
#include <vector>

#include "host_unit.h"
#include "table_bytes.h"
#include "transfer/export.h"
#include "transfer/export_walk.h"

// The walk of the job the Browser's choices make, one record at a time,
// without a progress.
struct ChoicesWalk {
  explicit ChoicesWalk(Browser& b);
  ~ChoicesWalk();
  int Next() { return run.next(run); }

  ExportJob job;
  ExportJobParts parts;
  ExportRun run;
  bool prepared = false;  // the walk can start
};

class ExportUnit : public HostUnit {
 protected:
  void TearDown() override;

  // Writes the table (and a memo file when memo is not empty) and opens it.
  void Open(const TableSpec& spec, const std::string& name = "t.dbf");
  // exportName for a file of the folder, without extension.
  void Target(const std::string& base);
  std::string TargetPath() const;
  // Runs the export of the choices; answers 0 when it finished or stopped
  // (exported holds its records, stopped whether Esc ended it; keepStopped
  // keeps the part written after a stop), 1 when it was refused or failed
  // (lastNote holds what its box says).
  int RunExport();
  // The record numbers the prepared walk hands out, in order.
  std::vector<uint32_t> Walk();
  // Temporary files left in the folder (rewrite and sort spill names).
  std::vector<std::string> StrayFiles() const;
  std::string ReadFile(const std::string& path) const;
  void Mark(uint32_t record);
  // The shown list in this order; the other columns hidden.
  void ShowColumns(const std::vector<int>& order);

  std::string tablePath;
  uint64_t exported = 0;
  bool stopped = false;
  bool keepStopped = false;
  ExportNote lastNote;
};
