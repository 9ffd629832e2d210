// The column layout: the shown list (screen order) and the hidden list of
// ColumnDesc nodes, the window of columns on screen, and every operation on
// columns. Movement answers a redraw level; the other operations a command
// result: kCommandChanged (the caller redraws) or kCommandNothing.
#pragma once

#include <cstdint>

#include "screen/column_desc.h"
#include "shell/answers.h"
#include "shell/browser.h"

// Allocates the column array (one node per field) when it is missing and
// applies the default layout; false when the heap refuses.
bool BuildColumns(Browser& b);
void ResetColumns(Browser& b);

RedrawLevel FirstColumn(Browser& b);
RedrawLevel LastColumn(Browser& b);
RedrawLevel PrevColumn(Browser& b);
RedrawLevel NextColumn(Browser& b);
// 'L' or 'R': the current column one place along the order; at the window's
// edge the window scrolls so the column stays in view.
CommandResult MoveColumn(Browser& b, char direction);
CommandResult NarrowColumn(Browser& b);
CommandResult WidenColumn(Browser& b);
// step -1 left, +1 right, 0 to the start, the column's width to the end.
CommandResult ScrollInColumn(Browser& b, int step);
CommandResult HideColumn(Browser& b);
// A hidden column comes back before the current column, inside the window,
// and becomes the current column.
CommandResult ShowHiddenColumn(Browser& b);
// Brings the column of a field into view and makes it current (draws itself).
CommandResult GoToField(Browser& b, int fieldIndex);
// Makes the shown column of a field current, the window's left edge moved
// right only as far as the column needs to end on the screen; draws nothing.
// False (nothing changed) when no shown column has the field; *windowMoved
// tells whether the window's first column changed.
bool PlaceFieldColumn(Browser& b, int fieldIndex, bool* windowMoved);
CommandResult EditColumnTitle(Browser& b);
// The stored form of the current column's field, which becomes the table's
// current field; kFormUnknown without columns.
FieldForm CurrentFieldForm(Browser& b);

// The column showing a field: the shown list from its head, then the hidden
// list from its newest column; null when there is none.
ColumnDesc* FindColumn(const Browser& b, int fieldIndex);
// The first column of the shown list.
ColumnDesc* ShownHead(const Browser& b);
// Makes the column's field the table's current field.
void SelectField(Browser& b, const ColumnDesc& column);
// Width of the fixed first column (record number, deletion mark, separator).
int FirstColumnWidth(const Browser& b);
// When every column from the first visible one to the end of the list fits
// with room to spare, columns before it are taken into the window as far as
// they fit; the current column stays current. Draws nothing.
void FillColumnWindow(Browser& b);
