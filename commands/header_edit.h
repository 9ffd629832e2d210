// Shift+F2: the table header's version, date and flags in a dialog, written
// back when confirmed.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

// kCommandChanged when a new version byte changed how the fields read (the
// grid is drawn again), else kCommandNothing.
CommandResult EditHeader(Browser& b);
