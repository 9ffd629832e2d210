// The main dialog procedure of the browse screen: the key map, the mouse
// rules, the numbered key-bar commands, the console resize, and the redraw
// protocol every command follows (levels, grid commands, self-drawing ones).
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

HostLong HOST_API DialogProc(HANDLE dialog, int message, int param1, HostLong param2);

// TRUE for every key of the key map (consumed), FALSE for the host's own.
int KeyHandler(HANDLE dialog, Browser& b, int key);
void MouseHandler(HANDLE dialog, Browser& b, int item, const HostMouseEvent& event);
// Key-bar commands 1 … 10; other numbers do nothing.
void RunCommand(HANDLE dialog, Browser& b, int command);
// The console has a new size; items is the dialog's item array.
void ResizeScreen(HANDLE dialog, Browser& b, FarDialogItem* items, int width, int height);

// The redraw protocol.
void Repaint(HANDLE dialog);
// Level 0 nothing (answers 1); 1 HighlightCursor; other DrawGrid (both
// answer 0: a repaint is due).
int DrawLevel(Browser& b, int level);
// DrawLevel, and the repaint when something was drawn.
void ActOnLevel(HANDLE dialog, Browser& b, int level);
// A grid command's result 0: DrawGrid and repaint.
void AfterGridCommand(HANDLE dialog, Browser& b, int result);
// A self-drawing command's result 0: repaint.
void AfterSelfDrawing(HANDLE dialog, int result);
// The refresh after a change of marks, then a repaint.
void RefreshMarks(HANDLE dialog, Browser& b);
