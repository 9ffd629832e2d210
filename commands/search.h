// Text search (F7, Ctrl+F): the dialog, the next match in one column or all,
// marking or unmarking every match, and the report of a search.
#pragma once

#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

SearchAnswer SearchDialog(Browser& b);
// The record of the next match in the given search mode, with the field it
// was found in; 0 when there is none.
uint32_t NextTextMatch(Browser& b, uint16_t mode, int* fieldIndex);
// Marks (or unmarks) every record that matches; answers how many changed.
uint32_t MarkMatches(Browser& b, bool mark);
void SearchReport(Browser& b, uint32_t count);
