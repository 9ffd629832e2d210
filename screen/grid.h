// The header line and the grid rows drawn from the file, the cursor highlight
// and the key bar. DrawGrid forgets what was read of the file before, then
// reads exactly the records it shows, one read each, the top one first, also
// when the buffer held it. A record that cannot be read ends the drawing; the
// rows from it on stay blank. (The count follows a file that another program
// cut or grew before each command: FollowTableFile of redraw.h.)
#pragma once

#include "shell/browser.h"

// The whole screen: title line, header row colour, header and grid, key bar.
void DrawScreen(Browser& b);
void DrawGrid(Browser& b);
void HighlightCursor(Browser& b);
void UnhighlightCursor(Browser& b);
void DrawKeyBar(Browser& b);
// The F5 label alone: blank without marks, else the view the key switches to.
void DrawMarksLabel(Browser& b);
