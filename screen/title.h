// The title line: file name, code-table label, marked and hidden counts, the
// centred search or condition indicator, field position and record position.
#pragma once

#include "shell/browser.h"

// Pieces of DrawTitle: -1 everything, 0 the frame only, 1 … 5 one piece,
// 6 (or more) the record count after the "/".
enum TitlePart : int {
  kTitleAll = -1, kTitleFrame = 0, kTitleRecord = 1, kTitleField = 2,
  kTitleMarked = 3, kTitleHidden = 4, kTitleIndicator = 5, kTitleCount = 6,
};

void DrawTitle(Browser& b, int part);
// Cells of the record number: the digits of the record count and one more
// (Browser::recNumWidth as the title frame sets it).
int RecordNumberWidth(uint32_t recordCount);
// The search key as the search matches it (Browser::search.searchKey): the
// search text in the code page the table text is read in, upper-cased in
// that page unless the search is case-sensitive.
void PrepareSearchKey(Browser& b);
// The mode label in the title ("Win", "Alt", "UTF" or "Dos") and the other
// mode in the key bar's F8 slot.
void DrawCodeLabel(Browser& b);
