// Multi-step runs shared by keys and key-bar slots: search results, search
// again, the replace loop, the export run and the F5 switch.
#include "run/command_runs.h"

#include "commands/replace.h"
#include "commands/search.h"
#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/export.h"

CommandResult ShowMatch(Browser& b, uint16_t mode) {
  SearchJob job;
  FillSearchJob(b, mode, job);
  const JobOutcome outcome = FindNextMatch(b.table, MarksOf(b), job, nullptr);
  KeepMatch(b, job);
  if (outcome.error != 0) ReportError(b, outcome.error);
  const uint32_t found = job.foundRecord;
  const int field = job.foundField;
  if (found == 0) {
    if (!(b.flags & ReplaceRunning)) SearchReport(b, 0);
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
  switch (result) {
    case kSearchCancelled: return;
    case kSearchFind:
      if (ShowMatch(b, kSearchAll) == 0) Repaint(dialog);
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
  return ShowMatch(b, kSearchAll);
}

void ReplaceCommand(HANDLE dialog, Browser& b) {
  const uint16_t mode = ReplaceDialog(b);
  if (mode == 0) return;
  uint32_t count = 0;
  if (b.flags & ReplaceConfirm) {
    // From the first record, and with all columns from its first column, so
    // that no field of record 1 is passed over.
    const int level = GoFirstRecord(b) | ((b.flags & SearchAllColumns) ? FirstColumn(b) : 0);
    DrawLevel(b, level);
    for (;;) {
      if (ShowMatch(b, mode) != 0) {
        ReplaceReport(b, count);
        break;
      }
      Repaint(dialog);
      const ReplaceChoice answer = ConfirmReplace(b);
      if (answer == kReplaceThis) {
        if (!StoreReplacement(b)) break;
        DrawGrid(b);
        ++count;
      } else if (answer == kReplaceSkip) {
        b.search.continueOffset = static_cast<int16_t>(SkipOffset(b));
      } else {
        if (answer == kReplaceRest) ReplaceAll(b, mode, count);
        break;
      }
    }
  } else {
    ReplaceAll(b, mode, 0);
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
  PlaceWindowOnMarks(b);
  // A window placed on the last marked records (or the last records) shows
  // the ones before them too, rather than one record above blank rows.
  FillRecordWindow(b);
  return kCommandChanged;
}
