// Routing of the host's messages to the handlers, and the key-bar slots to
// the command table.
#include "run/dialog_proc.h"

#include "run/command_table.h"
#include "run/key_map.h"
#include "run/mouse.h"
#include "run/redraw.h"
#include "run/resize.h"
#include "shell/host_calls.h"

void RunCommand(HANDLE dialog, Browser& b, int slot) {
  if (const Command* command = CommandForSlot(slot)) RunTableCommand(dialog, b, *command);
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
