// Short ways to the host through the module's startup copy (hostInfo and
// hostFunctions): a language-file text by number, a message to the open
// dialog, and the question of one line with OK and Cancel.
#pragma once

#include "shell/host_api.h"
#include "shell/host_copy.h"

// Text of message number n of the language file ("" when the host has none).
const char* Msg(int number);
inline HostLong SendDlg(HANDLE dialog, int message, int param1, HostLong param2) {
  return hostInfo.SendDlgMessage(dialog, message, param1, param2);
}
// A box of message number `message` with OK and Cancel: true for OK.
bool ConfirmOkCancel(int message, const char* helpTopic);
