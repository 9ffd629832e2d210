// The mouse rules of the browse screen: key-bar slots send their command
// number back to the dialog, the header and title lines jump to the ends, and
// a grid click moves the cursor (a right click also switches the row's mark).
#include "run/mouse.h"

#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/screen_buffer.h"
#include "shell/host_calls.h"

namespace {

// The click on the cursor's own cell scrolls or steps aside.
int ClickOnCursorCell(Browser& b, bool doubleClick) {
  const auto page = static_cast<uint16_t>(b.bottomRow - 3);
  if (b.cursorRow == 0) return MoveUp(b, doubleClick ? page : 1);
  if (b.cursorRow == b.lastRow) return MoveDown(b, doubleClick ? page : 1);
  if (b.currentPos == 0) return PrevColumn(b);
  if (b.currentColumn == b.lastVisible) return NextColumn(b);
  return 0;
}

// 0 when the grid needs a repaint.
int GridClick(Browser& b, const HostMouseEvent& event) {
  const int clickX = event.dwMousePosition.X;
  ColumnDesc* column = b.firstVisible;
  int x = FirstColumnWidth(b);
  int position = 0;
  while (column && column != b.lastVisible && column->next && clickX >= x + column->width) {
    x += column->width;
    ++position;
    column = column->next;
  }
  int row = event.dwMousePosition.Y;
  if (row > b.lastRow) row = b.lastRow;
  if (row < 0) row = 0;

  bool marksChanged = false;
  if (event.dwButtonState == kMouseRightButton) {
    ToggleMark(b, b.rowMap[row]);
    marksChanged = true;
  }
  int level;
  if (row == b.cursorRow && position == b.currentPos) {
    level = ClickOnCursorCell(b, (event.dwEventFlags & kMouseDoubleClick) != 0);
  } else {
    UnhighlightCursor(b);
    b.cursorRow = static_cast<int16_t>(row);
    level = 1;
    if (column && position != b.currentPos) {
      b.currentPos = static_cast<int16_t>(position);
      b.currentColumn = column;
      b.currentX = static_cast<uint16_t>(x);
      // A column cut by the right edge scrolls into view.
      if (column == b.lastVisible && b.rightOverflow > 0 && position != 0) {
        --b.currentPos;
        b.currentColumn = column->prev;
        b.currentX = static_cast<uint16_t>(x - column->prev->width);
        level = NextColumn(b);
      }
    }
  }
  if (marksChanged) {
    if (level == 0) UnhighlightCursor(b);
    MarksRefresh(b);
    return 0;
  }
  return DrawLevel(b, level);
}

}  // namespace

void MouseHandler(HANDLE dialog, Browser& b, int item, const HostMouseEvent& event) {
  const int clickX = event.dwMousePosition.X;
  switch (item) {
    case kKeyBarItem: {
      const int command = clickX / kKeySlotWidth + 1;
      SendDlg(dialog, DM_USER + 1, command, 0);
      return;
    }
    case kGridItem:
      if (GridClick(b, event) == 0) Repaint(dialog);
      return;
    case kHeaderItem:
      ActOnLevel(dialog, b, clickX < b.screenWidth / 2 ? FirstColumn(b) : LastColumn(b));
      return;
    case kTitleItem: {
      const int r = b.recNumWidth;
      int level = 0;
      if (clickX + r + 1 >= b.screenWidth) level = GoLastRecord(b);
      else if (clickX + 2 * r + 1 >= b.screenWidth) level = GoFirstRecord(b);
      ActOnLevel(dialog, b, level);
      return;
    }
    default:
      return;
  }
}
