// The redraw protocol: the table followed to its file before a command, and
// what the command answered decides what is drawn again into the cell
// buffer before the one repaint.
#include "run/redraw.h"

#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "shell/host_calls.h"
#include "transfer/table_refresh.h"

void Repaint(HANDLE dialog) { SendDlg(dialog, DM_REDRAW, 0, 0); }

CommandResult DrawLevel(Browser& b, int level) {
  if (level == kRedrawNothing) return kCommandNothing;
  // A move inside the window redraws the whole window after all when
  // another program changed the table since: its rows show the file.
  if (level == kRedrawCursorRow && !TableFileChanged(b.table)) HighlightCursor(b);
  else DrawGrid(b);
  return kCommandChanged;
}

void ActOnLevel(HANDLE dialog, Browser& b, int level) {
  if (DrawLevel(b, level) == kCommandChanged) Repaint(dialog);
}

void AfterGridCommand(HANDLE dialog, Browser& b, int result) {
  if (result != kCommandChanged) return;
  DrawGrid(b);
  Repaint(dialog);
}

void AfterSelfDrawing(HANDLE dialog, int result) {
  if (result == kCommandChanged) Repaint(dialog);
}

void RefreshMarks(HANDLE dialog, Browser& b) {
  MarksRefresh(b);
  Repaint(dialog);
}

bool FollowTableFile(Browser& b) {
  if (!RefreshTable(b.table)) return false;
  const uint32_t n = RecordCount(b);
  if (b.markedCount != 0)
    for (uint32_t r = LastMarkedFrom(b, b.markCapacity); r > n; r = LastMarkedFrom(b, r - 1)) ToggleMark(b, r);
  if (b.markedCount == 0) b.markedOnly = 0;
  if (b.marks && !FitMarksToRecords(b)) DrawMarksLabel(b);
  if (b.rowMap && b.rowMap[0] > n) {
    const uint32_t last = b.markedOnly ? LastMarkedFrom(b, n) : n;
    b.rowMap[0] = last > 0 ? last : 1;
    b.cursorRow = 0;
    FillRecordWindow(b);
  }
  DrawTitle(b, kTitleAll);
  return true;
}

void FollowBeforeCommand(HANDLE dialog, Browser& b) {
  // A file changed since the last look (another program's value, even with
  // the count as it was) has the window drawn from it before the command:
  // the look below takes the change as seen, so a move after it would
  // otherwise only move the cursor over rows the file no longer holds.
  const bool fileChanged = TableFileChanged(b.table);
  if (!FollowTableFile(b) && !fileChanged) return;
  DrawGrid(b);
  Repaint(dialog);
}
