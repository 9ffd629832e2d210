// Column totals (F6): the sums of the numeric shown columns over the marked
// records, shown in a menu; error 5 when no record is marked, 6 when no
// numeric column is shown, 2 when a marked record cannot be read.
#pragma once

#include "shell/browser.h"

void ColumnTotals(Browser& b);
