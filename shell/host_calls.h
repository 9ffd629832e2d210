// Short ways to the host through the module's startup copy (hostInfo and
// hostFunctions): a language-file text by number, and a message to the open
// dialog.
#pragma once

#include "shell/host_api.h"
#include "shell/host_copy.h"

// Text of message number n of the language file ("" when the host has none).
const char* Msg(int number);
inline HostLong SendDlg(HANDLE dialog, int message, int param1, HostLong param2) {
  return hostInfo.SendDlgMessage(dialog, message, param1, param2);
}
