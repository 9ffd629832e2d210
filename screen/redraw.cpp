// The redraw protocol: what a command answered decides what is drawn again
// into the cell buffer before the one repaint.
#include "screen/redraw.h"

#include "screen/grid.h"
#include "screen/marks.h"
#include "shell/host_calls.h"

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
