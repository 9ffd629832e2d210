// View templates: one file per table that keeps its column layout, window,
// search, conditions, flags, masks and code table between runs.
#pragma once

#include "shell/browser.h"

// Applies the table's template, if it has one, to the fresh view.
void LoadTemplate(Browser& b);
// Writes the current view to the table's template; interactive saves tell
// the outcome in a message.
void SaveTemplate(Browser& b, int interactive);
// Removes the table's template.
void DeleteTemplate(Browser& b);
