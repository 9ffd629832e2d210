// The redraw protocol every command follows: the table followed to its file
// before the command, then a movement's level, a grid command's result, a
// self-drawing command's result, or the refresh after a change of marks,
// each ending in one repaint of the dialog when something was drawn.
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
// The table taken afresh from its file (RefreshTable), so that a command and
// the grid see what the file holds now. When that changed the number of
// records (another program cut or grew the table), the marks of records that
// are gone are dropped (and with the last of them the marked-only view), a
// set the records outgrew is dropped as after an append, a window whose top
// record is gone is placed on the last records, and the whole title is drawn
// (its count); true then: the grid is due.
bool FollowTableFile(Browser& b);
// Before each key, click, key-bar command and resize: FollowTableFile, and
// when it changed the records, or the table file changed at all since the
// last look (TableFileChanged), the grid drawn and repainted.
void FollowBeforeCommand(HANDLE dialog, Browser& b);
