// Multi-step runs shared by keys and key-bar slots: search results, search
// again, the replace loop, the export run and the F5 switch.
#include "run/command_runs.h"

#include "commands/replace.h"
#include "commands/search.h"
#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/index_order.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"
#include "transfer/export.h"

namespace {

// Past the last record: go on from the first one?
bool WrapConfirmed(Browser& b) {
  ReportText question;
  BeginReport(question, b, Msg(MSearchTitle));
  AddReportLine(question, "%s", Msg(MSearchWrap));
  return AskReport(question, MYes, MNo, "Search") == 0;
}

}  // namespace

CommandResult ShowMatch(Browser& b, uint16_t mode, bool fromCursor) {
  SearchJob job;
  FillSearchJob(b, mode, job);
  job.fromCursor = fromCursor;
  const JobProgress progress = ScreenJobProgress(b);
  JobOutcome outcome = FindNextMatch(b.table, MarksOf(b), job, &progress);
  EndProgress(b);
  // Nothing up to the last record: from the first one up to where the search
  // began, when the user wants it (a no needs no report after it).
  bool declined = false;
  if (outcome.code == kJobDone && job.foundRecord == 0 && !job.replacing && (job.cursor > 1 || !fromCursor)) {
    declined = !WrapConfirmed(b);
    if (!declined) {
      job.lastRecord = job.cursor;
      job.cursor = 1;
      job.fromCursor = true;
      job.firstField = 0;
      outcome = FindNextMatch(b.table, MarksOf(b), job, &progress);
      EndProgress(b);
    }
  }
  KeepMatch(b, job);
  if (outcome.error != 0) ReportError(b, outcome.error);
  const uint32_t found = job.foundRecord;
  const int field = job.foundField;
  if (found == 0) {
    if (!(b.flags & ReplaceRunning) && outcome.code != kJobCancelled && !declined) SearchReport(b, 0);
    return kCommandNothing;
  }
  UnhighlightCursor(b);
  bool windowChanged = false;
  const int row = RowOfRecord(b, found);
  if (row >= 0) {
    b.cursorRow = static_cast<int16_t>(row);
  } else {
    b.rowMap[0] = found;
    b.cursorRow = 0;
    windowChanged = true;
  }
  bool columnMoved = false;
  if (!job.conditions && job.allColumns && field >= 0 && PlaceFieldColumn(b, field, &columnMoved) && columnMoved)
    windowChanged = true;
  if (!windowChanged) {
    HighlightCursor(b);
    return kCommandChanged;
  }
  DrawGrid(b);
  ReadRecord(b.table, found);
  b.table.currentField = field >= 0 ? FieldAt(b.table, static_cast<uint32_t>(field)) : b.table.currentField;
  return kCommandChanged;
}

void ActOnSearchResult(HANDLE dialog, Browser& b, SearchAnswer result) {
  if (result == kSearchCancelled) return;
  // The title shows the new search while it runs and behind its report.
  Repaint(dialog);
  switch (result) {
    case kSearchFind:
      ShowMatch(b, kSearchAll, true);
      Repaint(dialog);
      return;
    case kSearchMark:
    case kSearchUnmark:
      if (MarkMatches(b, result == kSearchMark) != 0) MarksRefresh(b);
      Repaint(dialog);
      return;
    default:
      Repaint(dialog);
      return;
  }
}

CommandResult SearchAgain(Browser& b) {
  if (b.search.searchLength == 0 && !(b.flags & (ConditionSearch | SearchWholeField))) return kCommandNothing;
  return ShowMatch(b, kSearchAll, false);
}

void ReplaceCommand(HANDLE dialog, Browser& b) {
  const uint16_t mode = ReplaceDialog(b);
  if (mode == 0) return;
  uint32_t count = 0, refused = 0;
  if (b.flags & ReplaceConfirm) {
    // From the first record, and with all columns from its first column, so
    // that no field of record 1 is passed over.
    const int level = GoFirstRecord(b) | ((b.flags & SearchAllColumns) ? FirstColumn(b) : 0);
    DrawLevel(b, level);
    for (;;) {
      if (ShowMatch(b, mode, false) != 0) {
        ReplaceReport(b, count, refused);
        break;
      }
      Repaint(dialog);
      const ReplaceChoice answer = ConfirmReplace(b);
      if (answer == kReplaceThis) {
        const StoredReplacement stored = StoreReplacement(b);
        if (stored == kReplacementFailed) break;
        DrawGrid(b);
        ++(stored == kReplacementWritten ? count : refused);
      } else if (answer == kReplaceSkip) {
        b.search.continueOffset = static_cast<int16_t>(SkipOffset(b));
      } else {
        if (answer == kReplaceRest) ReplaceAll(b, mode, count, refused);
        break;
      }
    }
  } else if (UnaskedRunConfirmed(b, mode)) {
    ReplaceAll(b, mode, 0, 0);
  }
  DrawGrid(b);
  b.flags &= ~ReplaceRunning;
  b.search.matchStart = 0;
  b.search.continueOffset = 0;
  Repaint(dialog);
}

void ExportCommand(HANDLE dialog, Browser& b) {
  if (ExportDialog(b) != 0) return;
  ExportFromChoices(b);
  // The progress meter drew over the key bar.
  Repaint(dialog);
}

CommandResult SwitchMarkedView(Browser& b) {
  if (b.markedCount == 0) return kCommandNothing;
  b.markedOnly = static_cast<int16_t>(1 - b.markedOnly);
  // The marked records are shown in record order.
  if (b.markedOnly && OrderActive(b)) {
    SelectIndexOrder(b, -1, 0);
    DrawTitle(b, kTitleAll);
  }
  PlaceWindowOnMarks(b);
  // A window placed on the last marked records (or the last records) shows
  // the ones before them too, rather than one record above blank rows.
  FillRecordWindow(b);
  return kCommandChanged;
}
