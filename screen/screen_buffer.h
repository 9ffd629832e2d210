// The ScreenBuffer: the console cells behind the four dialog items of the
// browse screen, in one run-heap block with the row map, the colour table of
// the screen elements, and the cell primitives. Every primitive clips at both
// edges of the row and writes nothing outside rows 0 … bottomRow.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/browser.h"

// The screen elements, one attribute each; letters a … s of the "Colors" text.
enum Colour : int {
  kColKeyNumber,        // a: the two cells of each key number
  kColKeyBar,           // b: the key bar and its labels, the progress meter
  kColHeader,           // c: column header line
  kColGrid,             // d: grid rows
  kColCursorRow,        // e
  kColCursorCell,       // f
  kColMarkedRow,        // g
  kColMarkedCursorRow,  // h
  kColMarkedCursorCell, // i
  kColTitle,            // j: title line
  kColCodeLabel,        // k
  kColIndicator,        // l: search or condition indicator
  kColFieldPos,         // m
  kColRecordPos,        // n
  kColMarkedCount,      // o
  kColHiddenCount,      // p
  kColEditorThird,      // q: third byte of the in-place editor's colour answer
  kColEditLine,         // r
  kColEditLineMarked,   // s
  kColourCount,
  kNoColour = -1,
};

inline constexpr uint8_t kDefaultColours[kColourCount] = {
    0x07, 0x30, 0x1F, 0x1B, 0x30, 0x4B, 0x1E, 0x3E, 0x4E, 0x30,
    0x30, 0x31, 0x3B, 0x30, 0x3E, 0x3B, 0x78, 0x5B, 0x5E};

inline constexpr uint8_t kSeparatorChar = 0xB3;  // vertical line in the OEM code page
inline constexpr int kTitleItem = 0, kHeaderItem = 1, kGridItem = 2, kKeyBarItem = 3;
inline constexpr int kScreenItemCount = 4;
// The smallest console the screen lays out: one grid row and one cell.
inline constexpr int kMinScreenHeight = 4;
// The key bar on the bottom row: ten slots of kKeySlotWidth cells, each the
// slot's number in two cells and then its label of kKeyLabelWidth cells.
inline constexpr int kKeySlotWidth = 8;
inline constexpr int kKeyLabelWidth = 6;
// Where the label of key-bar slot 1 … 10 starts.
constexpr int KeyLabelX(int slot) { return kKeySlotWidth * (slot - 1) + 2; }

// One zero-filled run-heap block: the cells for width × height, then the row
// map. screen is null when the heap refuses.
struct ScreenBlock {
  HostCell* screen;
  uint32_t* rowMap;
};
ScreenBlock NewScreenBlock(int width, int height);
// Makes a block the Browser's screen for width × height (the old block is
// the caller's to free).
void UseScreenBlock(Browser& b, const ScreenBlock& block, int width, int height);
void FreeScreenBuffer(Browser& b);

// The four user-control items over the buffer: title, header, grid (focused), key bar.
void BuildScreenItems(const Browser& b, FarDialogItem items[kScreenItemCount]);

HostCell& CellAt(Browser& b, int x, int y);
void FillBlanks(Browser& b, int x, int y, int width, int rows);
// Writes fieldWidth cells (the text's length when 0) from (x, y): the text,
// then blanks; with a colour the cells also take that attribute.
void PutText(Browser& b, std::string_view text, int x, int y, int colour, int fieldWidth);
// One column's cells: the text padded with blanks, the last cell the separator
// when the column ends on the screen. Attributes unchanged.
void PutColumnText(Browser& b, std::string_view text, int x, int y, int width);
void SetRowAttributes(Browser& b, int firstRow, int width, int rows, uint8_t attribute);
void SetCellAttributes(Browser& b, int x, int count, int row, uint8_t attribute);

// The attribute of a screen element.
inline uint8_t ColourOf(const Browser& b, int colour) { return b.colours[colour]; }
