// The column layout: the shown list (screen order) and the hidden list of
// ColumnDesc nodes, the window of columns on screen, and every operation on
// columns. Movement answers a redraw level (0 nothing, 1 cursor, 2 window);
// the other operations 0 done (the caller redraws) or 1 nothing to do.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Allocates the column array (one node per field) when it is missing and
// applies the default layout; false when the heap refuses.
bool BuildColumns(Browser& b);
void ResetColumns(Browser& b);

int FirstColumn(Browser& b);
int LastColumn(Browser& b);
int PrevColumn(Browser& b);
int NextColumn(Browser& b);
int MoveColumn(Browser& b, char direction);  // 'L' or 'R'
int NarrowColumn(Browser& b);
int WidenColumn(Browser& b);
// step -1 left, +1 right, 0 to the start, the column's width to the end.
int ScrollInColumn(Browser& b, int step);
int HideColumn(Browser& b);
int ShowHiddenColumn(Browser& b);
// Brings the column of a field into view and makes it current (draws itself).
int GoToField(Browser& b, int fieldIndex);
// Makes the shown column of a field current, the window's left edge moved
// right only as far as the column needs to end on the screen; draws nothing.
// False (nothing changed) when no shown column has the field; *windowMoved
// tells whether the window's first column changed.
bool PlaceFieldColumn(Browser& b, int fieldIndex, bool* windowMoved);
int EditColumnTitle(Browser& b);
// The type letter of the current column's field, which becomes the table's
// current field; 0 without columns.
uint8_t CurrentFieldType(Browser& b);

// The column showing a field: the shown list from its head, then the hidden
// list from its newest column; null when there is none.
ColumnDesc* FindColumn(const Browser& b, int fieldIndex);
// The first column of the shown list.
ColumnDesc* ShownHead(const Browser& b);
// Makes the column's field the table's current field.
void SelectField(Browser& b, const ColumnDesc& column);
// Width of the fixed first column (record number, deletion mark, separator).
int FirstColumnWidth(const Browser& b);
