// The memo check of the table information (its Check button): the table's
// memo references checked against its memo file (engine/memo_check.h) with
// the progress meter and Esc, and what was found shown in a report box:
// how many references point outside the file, into its header, at no
// readable memo, or at blocks another reference uses, the first of them by
// record and field, and the space of the blocks no reference uses.
#pragma once

#include "shell/browser.h"

void ShowMemoCheck(Browser& b);
