// Reading the browse screen back as a user sees it: the title's positions,
// the cursor row by its colour, the record number of a grid row, the marked
// rows, and the lines of the title, header, grid and key bar.
#pragma once

#include <string>

#include "hosts/script/script_host.h"

inline std::string TitleLine(const ScriptScreen& s) { return ScreenLine(s, 0); }
inline std::string HeaderLine(const ScriptScreen& s) { return ScreenLine(s, 1); }
inline std::string GridLine(const ScriptScreen& s, int row) { return ScreenLine(s, row + 2); }
inline std::string KeyBarLine(const ScriptScreen& s) { return ScreenLine(s, s.height - 1); }

// "n/count" at the right end of the title: the record under the cursor.
int CursorRecordOf(const ScriptScreen& s);
// The field position in the title ("n/fields" before the record position).
int FieldOf(const ScriptScreen& s);
// The grid row painted in a cursor colour (e or h), -1 when none.
int CursorRowOf(const ScriptScreen& s);
// The record number at the start of a grid row (record numbers shown).
int RowNumber(const ScriptScreen& s, int row);
// True when the grid row has the colour of a marked row (g, or h under the cursor).
bool RowMarked(const ScriptScreen& s, int row);
// Rows that hold text (a record) in the grid.
int FilledRows(const ScriptScreen& s);
// The cell x where the current cell's colour (f or i) starts on the cursor row.
int CurrentCellX(const ScriptScreen& s);
// True when the text (UTF-8) is anywhere on the screen.
bool HasText(const ScriptScreen& s, const std::string& needle);
// The first number on the line that holds text (a report's count), -1 when
// the text is not on the screen or no number is on its line.
long NumberOnLineOf(const ScriptScreen& s, const std::string& text);
