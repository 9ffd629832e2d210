// The redraw protocol every command follows: a movement's level, a grid
// command's result, a self-drawing command's result, and the refresh after a
// change of marks, each ending in one repaint of the dialog when something
// was drawn.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"
#include "shell/host_api.h"

void Repaint(HANDLE dialog);
// Level 0 nothing (answers kCommandNothing); 1 HighlightCursor, or DrawGrid
// when the table file changed since the last draw; other DrawGrid (both
// answer kCommandChanged: a repaint is due).
CommandResult DrawLevel(Browser& b, int level);
// DrawLevel, and the repaint when something was drawn.
void ActOnLevel(HANDLE dialog, Browser& b, int level);
// A grid command's kCommandChanged: DrawGrid and repaint.
void AfterGridCommand(HANDLE dialog, Browser& b, int result);
// A self-drawing command's kCommandChanged: repaint.
void AfterSelfDrawing(HANDLE dialog, int result);
// The refresh after a change of marks, then a repaint.
void RefreshMarks(HANDLE dialog, Browser& b);
