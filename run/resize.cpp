// The console resize: a new ScreenBuffer for the new size, the cursor kept on
// its record and the current column kept on screen, the room a larger screen
// gives filled with the records above and the columns left of the window,
// everything redrawn and the four items handed back to the host. When the new
// block cannot be had, error 4 is shown and the old buffer and size stay.
#include "run/resize.h"

#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/rows.h"
#include "screen/screen_buffer.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

void ResizeScreen(HANDLE dialog, Browser& b, FarDialogItem* items, int width, int height) {
  if (height < kMinScreenHeight) height = kMinScreenHeight;
  if (width < 1) width = 1;
  const int newBottom = height - 1;
  if (newBottom == b.bottomRow && width == b.screenWidth) return;

  const ScreenBlock block = NewScreenBlock(width, height);
  if (!block.screen) {
    ReportError(b, kErrMemory);
    return;
  }

  // The cursor keeps its record: the window scrolls by the rows the grid lost
  // below the cursor, but never by more than the rows above the cursor, so
  // the cursor stays on a record the window showed.
  uint32_t top = b.rowMap[0];
  const int lost = b.bottomRow - newBottom;
  if (lost > 0 && b.cursorRow > newBottom - 3) {
    const int shift = lost < b.cursorRow ? lost : b.cursorRow;
    top = b.rowMap[shift];
    b.cursorRow = static_cast<int16_t>(b.cursorRow - shift);
  }

  // The current column stays in the window. A console too narrow for any
  // column beside the first one leaves the window alone, so that it comes
  // back as it was when the console grows again.
  if (b.currentColumn && width > FirstColumnWidth(b)) {
    int end = b.currentX + b.currentColumn->width;
    while (end > width && b.currentColumn != b.firstVisible) {
      end -= b.firstVisible->width;
      --b.currentPos;
      b.firstVisible = b.firstVisible->next;
    }
  }

  FreeScreenBuffer(b);
  UseScreenBlock(b, block, width, height);
  b.rowMap[0] = top;
  // Rows and columns the larger screen has room for are filled from above
  // and from the left; the cursor stays on its record and its column.
  FillRecordWindow(b);
  FillColumnWindow(b);

  BuildScreenItems(b, items);
  DrawScreen(b);

  for (int i = 0; i < kScreenItemCount; ++i)
    SendDlg(dialog, DM_SETDLGITEM, i, reinterpret_cast<HostLong>(&items[i]));
  HostCoord origin{0, 0};
  SendDlg(dialog, DM_MOVEDIALOG, 1, reinterpret_cast<HostLong>(&origin));
  HostCoord size{static_cast<int16_t>(width), static_cast<int16_t>(height)};
  SendDlg(dialog, DM_RESIZEDIALOG, 0, reinterpret_cast<HostLong>(&size));
  Repaint(dialog);
}
