// Column totals (F6): the sums of the numeric columns over the marked records
// (all records when none is marked), shown in a menu.
#pragma once

#include "shell/browser.h"

void ColumnTotals(Browser& b);
