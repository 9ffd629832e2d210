// The export fixture.
#include "export_unit.h"

#include <fstream>
#include <iterator>

#include "engine/field_values.h"
#include "run/settings.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "shell/run_recovery.h"
#include "transfer/export.h"

ChoicesWalk::ChoicesWalk(Browser& b) : run{b.table, job, nullptr} {
  prepared = FillExportJob(b, job, parts) && ResolveColumns(run) && PrepareExportWalk(run);
}

ChoicesWalk::~ChoicesWalk() {
  EndExportWalk(run);
  RunFree(run.columns);
  FreeExportJobParts(parts);
}

void ExportUnit::TearDown() {
  CloseTable(b->table);
  HostUnit::TearDown();
}

void ExportUnit::Open(const TableSpec& spec, const std::string& name) {
  tablePath = (folder / name).string();
  const Bytes bytes = TableBytes(spec);
  std::ofstream(tablePath, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::snprintf(b->fileName, sizeof b->fileName, "%s", tablePath.c_str());
  ASSERT_FALSE(OpenFailed(OpenTable(b->table, b->fileName, 0)));
  LoadSettings(*b, 0);
  ASSERT_TRUE(BuildColumns(*b));
  b->flags |= ExportHeader | ExportSkipDeleted | ExportFixedWidth | ExportSeparator;
  b->exportSeparator[0] = '\xB3';
  b->exportSeparator[1] = 0;
  b->sortField1 = b->sortField2 = b->sortField3 = -1;
  Target("out");
}

void ExportUnit::Target(const std::string& base) {
  std::snprintf(b->exportName, sizeof b->exportName, "%s", (folder / base).string().c_str());
}

std::string ExportUnit::TargetPath() const {
  char path[kRewritePathMax];
  ExportTargetPath(*b, path);
  return path;
}

int ExportUnit::RunExport() {
  ExportJob job;
  ExportJobParts parts;
  if (!FillExportJob(*b, job, parts)) return 1;
  job.keepCancelled = keepStopped;
  const JobProgress progress = ScreenJobProgress(*b);
  ExportNote note;
  const JobOutcome outcome = ::RunExport(b->table, job, &progress, &note);
  FreeExportJobParts(parts);
  ReportExportRecovery(*b, job.target, note.recovery);
  ReportExportFailure(*b, job.target, outcome, note);
  exported = outcome.count;
  stopped = outcome.code == kJobCancelled;
  lastNote = note;
  return outcome.code == kJobDone || outcome.code == kJobCancelled ? 0 : 1;
}

std::vector<uint32_t> ExportUnit::Walk() {
  std::vector<uint32_t> order;
  ChoicesWalk walk(*b);
  if (!walk.prepared) return order;
  while (walk.Next() == 1) order.push_back(walk.run.position);
  return order;
}

std::vector<std::string> ExportUnit::StrayFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".~") != std::string::npos) names.push_back(name);
  }
  return names;
}

std::string ExportUnit::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExportUnit::Mark(uint32_t record) { SetMark(*b, record); }

void ExportUnit::ShowColumns(const std::vector<int>& order) {
  ColumnDesc* prev = nullptr;
  for (int i : order) {
    ColumnDesc& c = b->columns[i];
    c.prev = prev;
    c.next = nullptr;
    if (prev) prev->next = &c;
    prev = &c;
  }
  b->firstVisible = b->currentColumn = &b->columns[order.front()];
}
