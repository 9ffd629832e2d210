// Pack (Ctrl+F2): the table rebuilt without its deleted records. Answers
// kCommandChanged (redraw), kCommandNothing, or kCommandClose when the table
// could not be reopened and the browse screen must close.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

CommandResult PackTable(Browser& b);
