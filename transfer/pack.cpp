// Pack (Ctrl+F2) on the browse screen: the question (with the memo file's
// compaction, and the undo history the pack ends), the pack job run with the
// progress meter and Esc (pack_job.h, which holds the invariants), and what
// follows it: the error's box, or the marks dropped, the counts shown and
// the window from record 1; a table left without records offers a first one
// through the information dialog.
#include "transfer/pack.h"

#include <cstdio>
#include <cstring>

#include "engine/run_journal.h"

#include "screen/progress_meter.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/undo_journal.h"
#include "transfer/pack_job.h"
#include "transfer/table_info.h"
#include "transfer/table_refresh.h"

namespace {

enum PackChoice : int { kPackDeclined, kPackTable, kPackWithMemo };

// The question: pack, pack and compact the memo file (when there is one to
// write), or cancel; it says when the pack ends an undo history.
PackChoice Confirmed(const Browser& b) {
  const bool memo = b.table.memoFile != kNoFile && !b.table.memoReadOnly;
  const uint32_t steps = b.journal ? UndoableSteps(*b.journal) : 0;
  char history[192] = "";
  if (steps != 0) {
    std::snprintf(history, sizeof history - 1, Msg(MPackEndsHistory), static_cast<unsigned>(steps));
    std::strcat(history, "\n");
  }
  char text[512];
  if (memo)
    std::snprintf(text, sizeof text, "\n%s\n%s\x01\n%s\n%s\n%s", Msg(MPackTitle), history, Msg(MOk),
                  Msg(MPackCompactButton), Msg(MCancel));
  else
    std::snprintf(text, sizeof text, "\n%s\n%s\x01\n%s\n%s", Msg(MPackTitle), history, Msg(MOk), Msg(MCancel));
  const int lines = 4 + (steps != 0 ? 1 : 0) + (memo ? 3 : 2);
  const char* items = text;
  const int answer = hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Functions",
                                      reinterpret_cast<const char* const*>(items), lines, memo ? 3 : 2);
  if (answer == 0) return kPackTable;
  return memo && answer == 1 ? kPackWithMemo : kPackDeclined;
}

void ShowReport(const PackResult& result) {
  char counts[128];
  std::snprintf(counts, sizeof counts, Msg(MPackCounts), result.removed, result.kept);
  char memo[192] = "";
  if (result.compacted) {
    char before[24], after[24];
    std::snprintf(before, sizeof before, "%llu", static_cast<unsigned long long>(result.memoBefore));
    std::snprintf(after, sizeof after, "%llu", static_cast<unsigned long long>(result.memoAfter));
    std::snprintf(memo, sizeof memo - 1, Msg(MPackMemoSizes), before, after);
    std::strcat(memo, "\n");
  }
  char text[768];
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\x01\n%s", Msg(MPackTitle), Msg(MPackDone), counts, memo, Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Functions", reinterpret_cast<const char* const*>(items),
                   result.compacted ? 6 : 5, 1);
}

// A failure of the pack: its error's box, or the line naming the record
// whose memo cannot be read.
void ReportPackError(const Browser& b, const JobOutcome& outcome, const PackResult& result) {
  if (outcome.error != MPackMemoUnread) {
    if (outcome.error != 0) ReportError(b, outcome.error);
    return;
  }
  char name[sizeof result.unreadField->name + 1] = {};
  if (result.unreadField) std::memcpy(name, result.unreadField->name, sizeof result.unreadField->name);
  char line[256];
  std::snprintf(line, sizeof line, Msg(MPackMemoUnread), static_cast<unsigned>(result.unreadRecord), name);
  ReportTableLine(b, line);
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
  const PackChoice confirmed = Confirmed(b);
  if (confirmed == kPackDeclined) return kCommandNothing;
  // The kept index files are written again with the table; the keeper
  // watches the table opened again.
  IndexChoice choice;
  SuspendBrowseIndexes(b, &choice);
  const PackJob job{b.fileName, static_cast<uint8_t>(b.readOnly), loadedMemoList,
                    b.indexes ? &b.indexes->set : nullptr, confirmed == kPackWithMemo};
  const JobProgress progress = ScreenJobProgress(b);
  PackResult result;
  // The pack ends the undo history: its steps name records by their
  // numbers, which it changes. A new one begins with the table packed.
  EndJournal(b);
  const JobOutcome outcome = RunPack(b.table, job, &progress, &result);
  if (result.readOnly) b.readOnly = 1;
  if (result.tableClosed) CloseBrowseIndexes(b);
  else ReopenBrowseIndexes(b, choice);
  if (!result.tableClosed) StartJournal(b);
  ReportPackError(b, outcome, result);
  if (result.pairPending) ReportTableMessage(b, MPairLeft);
  if (result.indexesLeft != 0) ReportPackIndex(b, result.firstLeft);
  if (outcome.code == kJobRefused) return kCommandNothing;
  if (result.tableClosed) return kCommandClose;
  // The progress meter may cover the key bar: every answer but a close
  // repaints the dialog.
  if (outcome.code != kJobDone) return kCommandChanged;
  ClearMarks(b);
  ShowReport(result);
  if (RecordCount(b) == 0) return AfterEmptied(b);
  ShowWindowFrom(b, 1);
  return kCommandChanged;
}
