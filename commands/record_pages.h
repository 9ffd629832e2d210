// The pages of the record editor: how many lines a page takes, the widths of
// the label and value columns, and each page's dialog items (box, separator,
// arrows, the save and append buttons, one label and one value line per
// column). Page and item numbers are kept per column in 16-bit arrays, so no
// field count wraps them; a page holds at most kPageLinesMax lines, and a
// console of any height or width still gives at least one line and one cell
// of value (labels are cut only when the console cannot show them and one
// cell of value beside them).
#pragma once

#include <cstdint>

#include "commands/field_line.h"
#include "shell/browser.h"

inline constexpr uint16_t kPageLinesMax = 124;

struct EditPage {
  uint16_t itemCapacity;  // 2 x lines + 4, plus one for each arrow
  uint16_t labelWidth;
  uint16_t valueWidth;
  uint16_t dialogWidth;   // the width of the centred dialog
  uint16_t saveItem;
  uint16_t appendItem;
  uint16_t nextItem;      // 0 when the page has no forward arrow
  uint16_t prevItem;      // 0 when the page has no back arrow
  uint16_t itemCount;
  uint16_t nextRow;       // row of the next line; the dialog is nextRow + 4 rows high
  FarDialogItem* items;
};

// Everything the editor of one record holds while it runs.
struct RecordPages {
  uint16_t pageCount;
  uint16_t columnCount;
  EditPage* pages;
  uint16_t* pageOf;       // per shown column, head to tail
  uint16_t* itemOf;
};

// Lines per page for n columns on this console: R = max(1, bottomRow - 6),
// at most kPageLinesMax; answers the page count and fills lines[k] for k <
// pages when lines is not null (the first n mod P pages one line more).
uint16_t PageSplit(const Browser& b, uint32_t n, uint16_t* lines);

// Lays out and fills every page from the buffered record; false (error 4
// reported, everything released) when memory runs out.
bool BuildRecordPages(Browser& b, RecordPages* pages);
void FreeRecordPages(RecordPages* pages);
