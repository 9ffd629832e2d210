// Routing of the host's messages to the handlers, the numbered commands and
// the redraw protocol.
#include "screen/dialog_proc.h"

#include "commands/later_commands.h"
#include "screen/code_tables.h"
#include "screen/grid.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/search_commands.h"
#include "shell/host_calls.h"
#include "transfer/table_info.h"

void Repaint(HANDLE dialog) { SendDlg(dialog, DM_REDRAW, 0, 0); }

int DrawLevel(Browser& b, int level) {
  if (level == 0) return 1;
  if (level == 1) HighlightCursor(b);
  else DrawGrid(b);
  return 0;
}

void ActOnLevel(HANDLE dialog, Browser& b, int level) {
  if (DrawLevel(b, level) == 0) Repaint(dialog);
}

void AfterGridCommand(HANDLE dialog, Browser& b, int result) {
  if (result != 0) return;
  DrawGrid(b);
  Repaint(dialog);
}

void AfterSelfDrawing(HANDLE dialog, int result) {
  if (result == 0) Repaint(dialog);
}

void RefreshMarks(HANDLE dialog, Browser& b) {
  MarksRefresh(b);
  Repaint(dialog);
}

void RunCommand(HANDLE dialog, Browser& b, int command) {
  switch (command) {
    case 1: hostInfo.ShowHelp(hostInfo.ModuleName, "Functions", 0); break;
    case 2: TableInfoDialog(b); break;
    case 3:
      if (b.search.searchLength != 0 && ShowMatch(b, kSearchAll) == 0) Repaint(dialog);
      break;
    case 4: AfterGridCommand(dialog, b, EditRecord(b)); break;
    case 5: SwitchMarkedView(dialog, b); break;
    case 6: ColumnTotals(b); break;
    case 7: ActOnSearchResult(dialog, b, SearchDialog(b)); break;
    case 8:
      ToggleCodePage(b);
      Repaint(dialog);
      break;
    case 9: ExportCommand(b); break;
    case 10: SendDlg(dialog, DM_CLOSE, -1, 0); break;
    default: break;
  }
}

HostLong HOST_API DialogProc(HANDLE dialog, int message, int param1, HostLong param2) {
  auto* items = reinterpret_cast<FarDialogItem*>(SendDlg(dialog, DM_GETDLGDATA, 0, 0));
  Browser* b = gBrowser;
  if (!b) return hostInfo.DefDlgProc(dialog, message, param1, param2);
  switch (message) {
    case DN_INITDIALOG:
      SendDlg(dialog, DM_SETDLGDATA, 0, param2);
      return 1;
    case DN_KEY:
      return KeyHandler(dialog, *b, static_cast<int>(param2));
    case DN_MOUSECLICK:
      MouseHandler(dialog, *b, param1, *reinterpret_cast<const HostMouseEvent*>(param2));
      return 1;
    case DN_RESIZECONSOLE: {
      const auto* size = reinterpret_cast<const HostCoord*>(param2);
      if (items) ResizeScreen(dialog, *b, items, size->X, size->Y);
      return 1;
    }
    case DM_USER + 1:
      RunCommand(dialog, *b, param1);
      return 1;
    default:
      return hostInfo.DefDlgProc(dialog, message, param1, param2);
  }
}
