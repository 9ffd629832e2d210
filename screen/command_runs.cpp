// Multi-step runs shared by keys and key-bar slots: search results, search
// again, the replace loop, the export run and the F5 switch.
#include "screen/command_runs.h"

#include "commands/condition.h"
#include "commands/messages.h"
#include "commands/replace.h"
#include "commands/report_error.h"
#include "commands/search.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/marks.h"
#include "screen/redraw.h"
#include "screen/rows.h"
#include "transfer/export.h"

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

void SearchAgain(HANDLE dialog, Browser& b) {
  if (b.search.searchLength == 0 && !(b.flags & (ConditionSearch | SearchWholeField))) return;
  if (ShowMatch(b, kSearchAll) == 0) Repaint(dialog);
}

void ReplaceCommand(HANDLE dialog, Browser& b) {
  if (b.readOnly) {
    ReportError(b, kErrReadOnly);
    return;
  }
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
        if (StoreReplacement(b) != kRecordOk) {
          ReportError(b, kErrRecord);
          break;
        }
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

void SwitchMarkedView(HANDLE dialog, Browser& b) {
  if (b.markedCount == 0) return;
  b.markedOnly = static_cast<int16_t>(1 - b.markedOnly);
  PlaceWindowOnMarks(b);
  // A window placed on the last marked records (or the last records) shows
  // the ones before them too, rather than one record above blank rows.
  FillRecordWindow(b);
  RefreshMarks(dialog, b);
}
