// The small answers that movement routines and commands give the dialog
// procedure, named so that a signature says what it returns. The values are
// the ones the redraw protocol has always used and must keep.
#pragma once

#include <cstdint>

// What a movement routine changed on the screen. Levels of two moves may be
// or-ed: anything above 1 redraws the window.
enum RedrawLevel : int {
  kRedrawNothing = 0,    // nothing moved
  kRedrawCursorRow = 1,  // only the cursor moved within the window
  kRedrawWindow = 2,     // the window moved: draw the grid again
};

// What a command did to the table or the screen.
enum CommandResult : int {
  kCommandChanged = 0,  // something changed: redraw
  kCommandNothing = 1,  // nothing changed (cancelled, refused or failed)
  kCommandClose = 2,    // the browse screen must close (the table is gone)
};

// How the search and condition dialogs were closed.
enum SearchAnswer : int {
  kSearchCancelled = 0,
  kSearchFind = 1,    // find the next match
  kSearchMark = 2,    // mark every match
  kSearchUnmark = 3,  // unmark every match
};

// The export format chosen in the export dialog (Browser::exportFormat).
enum ExportFormat : uint16_t {
  kExportText = 0,
  kExportHtml = 1,
  kExportDbf = 2,
  kExportCsv = 3,
};
