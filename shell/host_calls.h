// Short ways to the host through the module's startup copy: the startup
// record, the standard functions, a language-file text by number, and a
// message to the open dialog.
#pragma once

#include "shell/host_api.h"

const PluginStartupInfo& Host();
const FarStandardFunctions& Fsf();
// Text of message number n of the language file ("" when the host has none).
const char* Msg(int number);
inline HostLong SendDlg(HANDLE dialog, int message, int param1, HostLong param2) {
  return Host().SendDlgMessage(dialog, message, param1, param2);
}
