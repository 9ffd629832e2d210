// Column totals (F6): the sums of the numeric shown columns over the marked
// records, shown in a menu; error 5 when no record is marked, 6 when no
// numeric column is shown, 2 when a marked record cannot be read; Esc during
// the sums shows nothing. Answers kCommandChanged once the job ran (the
// progress meter covered the key bar), else kCommandNothing.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

CommandResult ColumnTotals(Browser& b);
