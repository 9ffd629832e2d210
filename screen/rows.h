// Row navigation: the cursor over the records of the window, page moves, the
// first and last record, the go-to-record dialog and bringing a search match
// into view. Moves answer a redraw level; GoToRecord and ShowMatch draw what
// they change and answer 0 (done) or 1 (nothing to do).
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Search modes: which records a search or replace visits.
enum SearchMode : uint16_t { kSearchUnmarked = 1, kSearchMarked = 2, kSearchAll = 3 };

int MoveUp(Browser& b, uint16_t rows);
int MoveDown(Browser& b, uint16_t rows);
int GoFirstRecord(Browser& b);
int GoLastRecord(Browser& b);
int GoToRecord(Browser& b);
int ShowMatch(Browser& b, uint16_t mode);
