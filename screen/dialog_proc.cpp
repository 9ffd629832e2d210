// Routing of the host's messages to the handlers and the numbered commands.
#include "screen/dialog_proc.h"

#include "commands/field_edit.h"
#include "commands/search.h"
#include "screen/code_tables.h"
#include "screen/command_runs.h"
#include "screen/key_map.h"
#include "screen/mouse.h"
#include "screen/redraw.h"
#include "screen/resize.h"
#include "screen/rows.h"
#include "shell/host_calls.h"
#include "transfer/table_info.h"
#include "transfer/totals.h"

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
    case 9: ExportCommand(dialog, b); break;
    case 10: SendDlg(dialog, DM_CLOSE, -1, 0); break;
    default: break;
  }
}

HostLong HOST_API DialogProc(HANDLE dialog, int message, int param1, HostLong param2) {
  auto* items = reinterpret_cast<FarDialogItem*>(SendDlg(dialog, DM_GETDLGDATA, 0, 0));
  Browser* b = browser;
  if (!b) return hostInfo.DefDlgProc(dialog, message, param1, param2);
  switch (message) {
    case DN_KEY:
    case DN_MOUSECLICK:
    case DN_RESIZECONSOLE:
    case DM_USER + 1:
      FollowBeforeCommand(dialog, *b);
      break;
    default:
      break;
  }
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
