// The header line and the grid rows drawn from the file, the cursor highlight
// and the key bar. DrawGrid reads exactly the records it shows: the top one
// by one seek and read, the following ones by sequential reads (one seek each
// in the marked-only view). A record that cannot be read ends the drawing;
// the rows from it on stay blank.
#pragma once

#include "shell/browser.h"

void DrawGrid(Browser& b);
void HighlightCursor(Browser& b);
void UnhighlightCursor(Browser& b);
void DrawKeyBar(Browser& b);
