// The ScreenBuffer block, the four items over it and the cell primitives.
// Coordinates outside the row (left of 0 or at W and beyond) are ignored.
#include "screen/screen_buffer.h"

#include <algorithm>
#include <cstring>

namespace {

int Width(const Browser& b) { return b.screenWidth; }

bool RowInside(const Browser& b, int y) { return y >= 0 && y <= b.bottomRow; }

void PutChar(Browser& b, int x, int y, uint8_t ch) { CellAt(b, x, y).Char = ch; }

}  // namespace

ScreenBlock NewScreenBlock(int width, int height) {
  const size_t cellBytes = (static_cast<size_t>(width) * height * sizeof(HostCell) + 32) & ~size_t{7};
  const size_t mapBytes = (static_cast<size_t>(height - 1) * 4 + 8) & ~size_t{7};
  auto* block = static_cast<uint8_t*>(RunAlloc(cellBytes + mapBytes));
  if (!block) return {nullptr, nullptr};
  return {reinterpret_cast<HostCell*>(block), reinterpret_cast<uint32_t*>(block + cellBytes)};
}

void UseScreenBlock(Browser& b, const ScreenBlock& block, int width, int height) {
  b.screen = block.screen;
  b.rowMap = block.rowMap;
  b.screenWidth = static_cast<int16_t>(width);
  b.bottomRow = static_cast<int16_t>(height - 1);
}

void FreeScreenBuffer(Browser& b) {
  RunFree(b.screen);
  b.screen = nullptr;
  b.rowMap = nullptr;
}

void BuildScreenItems(const Browser& b, FarDialogItem items[kScreenItemCount]) {
  const int rows[kScreenItemCount][2] = {{0, 0}, {1, 1}, {2, b.bottomRow - 1}, {b.bottomRow, b.bottomRow}};
  for (int i = 0; i < kScreenItemCount; ++i) {
    FarDialogItem& item = items[i];
    std::memset(&item, 0, sizeof item);
    item.Type = DI_USERCONTROL;
    item.X1 = 0;
    item.X2 = b.screenWidth - 1;
    item.Y1 = rows[i][0];
    item.Y2 = rows[i][1];
    item.Focus = i == kGridItem;
    item.VBuf = b.screen + static_cast<size_t>(rows[i][0]) * b.screenWidth;
  }
}

HostCell& CellAt(Browser& b, int x, int y) {
  return b.screen[static_cast<size_t>(y) * b.screenWidth + x];
}

void FillBlanks(Browser& b, int x, int y, int width, int rows) {
  const int from = std::max(x, 0);
  const int to = std::min(x + width, Width(b));
  for (int row = y; row < y + rows; ++row) {
    if (!RowInside(b, row)) continue;
    for (int i = from; i < to; ++i) PutChar(b, i, row, ' ');
  }
}

void PutText(Browser& b, std::string_view text, int x, int y, int colour, int fieldWidth) {
  if (!RowInside(b, y) || x >= Width(b)) return;
  const int count = fieldWidth != 0 ? fieldWidth : static_cast<int>(std::min<size_t>(text.size(), Width(b)));
  const int end = std::min(x + count, Width(b));
  for (int i = std::max(x, 0); i < end; ++i) {
    HostCell& cell = CellAt(b, i, y);
    const size_t at = static_cast<size_t>(i - x);
    cell.Char = at < text.size() ? static_cast<uint8_t>(text[at]) : ' ';
    if (colour != kNoColour) cell.Attributes = ColourOf(b, colour);
  }
}

void PutColumnText(Browser& b, std::string_view text, int x, int y, int width) {
  if (!RowInside(b, y) || width <= 0) return;
  const bool endsOnScreen = x + width <= Width(b);
  const int end = std::min(x + width, Width(b));
  for (int i = std::max(x, 0); i < end; ++i) {
    const size_t at = static_cast<size_t>(i - x);
    PutChar(b, i, y, at < text.size() ? static_cast<uint8_t>(text[at]) : ' ');
  }
  if (endsOnScreen && end - 1 >= 0) PutChar(b, end - 1, y, kSeparatorChar);
}

void SetRowAttributes(Browser& b, int firstRow, int width, int rows, uint8_t attribute) {
  const int to = std::min(width, Width(b));
  for (int row = firstRow; row < firstRow + rows; ++row) {
    if (!RowInside(b, row)) continue;
    for (int i = 0; i < to; ++i) CellAt(b, i, row).Attributes = attribute;
  }
}

void SetCellAttributes(Browser& b, int x, int count, int row, uint8_t attribute) {
  if (!RowInside(b, row)) return;
  const int end = std::min(x + count, Width(b));
  for (int i = std::max(x, 0); i < end; ++i) CellAt(b, i, row).Attributes = attribute;
}
