// Pack (Ctrl+F2) on the browse screen: the question, the pack job run with
// the progress meter and Esc (pack_job.h, which holds the invariants), and
// what follows it: the error's box, or the marks dropped, the counts shown
// and the window from record 1; a table left without records offers a first
// one through the information dialog.
#include "transfer/pack.h"

#include <cstdio>
#include <cstring>

#include "screen/progress_meter.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/pack_job.h"
#include "transfer/table_info.h"
#include "transfer/table_refresh.h"

namespace {

void ShowReport(uint32_t removed, uint32_t kept) {
  char counts[128];
  std::snprintf(counts, sizeof counts, Msg(MPackCounts), removed, kept);
  char text[512];
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n\x01\n%s", Msg(MPackTitle), Msg(MPackDone), counts, Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Functions", reinterpret_cast<const char* const*>(items), 5,
                   1);
}

// An index file that kept its old record numbers: named, and marked for
// the index list as one to rebuild.
void ReportPackIndex(Browser& b, const char* path) {
  if (BrowseIndexes* x = b.indexes)
    for (uint16_t i = 0; i < x->set.count; ++i)
      if (std::strcmp(x->set.files[i].path, path) == 0) x->keeper.damaged[i] = 1;
  char name[kPathMax];
  char line[256];
  std::snprintf(line, sizeof line, Msg(MPackIndexFailed), ShownFileName(path, name, sizeof name));
  ReportTableLine(b, line);
}

// A table left without records: the information dialog offers a first one.
CommandResult AfterEmptied(Browser& b) {
  if (TableInfoDialog(b) > -2) return kCommandClose;
  if (AppendBlankRecord(b.table) != kRecordOk) {
    ReportError(b, kErrRecord);
    return kCommandClose;
  }
  ShowWindowFrom(b, 1);
  return kCommandChanged;
}

}  // namespace

CommandResult PackTable(Browser& b) {
  if (!ConfirmOkCancel(MPackTitle, "Functions")) return kCommandNothing;
  // The kept index files are written again with the table; the keeper
  // watches the table opened again.
  IndexChoice choice;
  SuspendBrowseIndexes(b, &choice);
  const PackJob job{b.fileName, static_cast<uint8_t>(b.readOnly), loadedMemoList,
                    b.indexes ? &b.indexes->set : nullptr};
  const JobProgress progress = ScreenJobProgress(b);
  PackResult result;
  const JobOutcome outcome = RunPack(b.table, job, &progress, &result);
  if (result.readOnly) b.readOnly = 1;
  if (result.tableClosed) CloseBrowseIndexes(b);
  else ReopenBrowseIndexes(b, choice);
  if (outcome.error != 0) ReportError(b, outcome.error);
  if (result.indexesLeft != 0) ReportPackIndex(b, result.firstLeft);
  if (outcome.code == kJobRefused) return kCommandNothing;
  if (result.tableClosed) return kCommandClose;
  // The progress meter may cover the key bar: every answer but a close
  // repaints the dialog.
  if (outcome.code != kJobDone) return kCommandChanged;
  ClearMarks(b);
  ShowReport(result.removed, result.kept);
  if (RecordCount(b) == 0) return AfterEmptied(b);
  ShowWindowFrom(b, 1);
  return kCommandChanged;
}
