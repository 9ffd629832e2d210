// Message texts and the OK-or-Cancel question through the startup copy.
#include "shell/host_calls.h"

#include <cstdio>

#include "shell/messages.h"

const char* Msg(int number) {
  const char* text = hostInfo.GetMsg ? hostInfo.GetMsg(hostInfo.ModuleNumber, number) : nullptr;
  return text ? text : "";
}

bool ConfirmOkCancel(int message, const char* helpTopic) {
  char text[256];
  std::snprintf(text, sizeof text, "\n%s\n\x01\n%s\n%s", Msg(message), Msg(MOk), Msg(MCancel));
  const char* items = text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, helpTopic,
                          reinterpret_cast<const char* const*>(items), 5, 2) == 0;
}
