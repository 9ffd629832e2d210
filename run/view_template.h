// View templates: one file per table that keeps its column layout, window,
// search, conditions, flags, masks and code table between runs. The file's
// records are in run/template_records.h, its place in run/template_path.h.
#pragma once

#include "shell/browser.h"

// How a save tells its outcome: the automatic save at the end of a run says
// nothing; the save at close (Shift+F10) reports a failure only; the
// interactive save (Shift+F6) reports a failure or confirms the save.
enum TemplateSaveMode : int { kSaveAutomatic = 0, kSaveInteractive = 1, kSaveAtClose = 2 };

// Applies the table's template, if it has one, to the fresh view. A template
// that does not fit the table or the screen's rules is deleted, and the view
// it had begun to change goes back to the defaults.
void LoadTemplate(Browser& b);
// Writes the current view to the table's template; true when it was saved.
bool SaveTemplate(Browser& b, int mode);
// Removes the table's template.
void DeleteTemplate(Browser& b);
