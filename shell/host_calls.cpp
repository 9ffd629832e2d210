// Message texts through the startup copy.
#include "shell/host_calls.h"

const char* Msg(int number) {
  const char* text = hostInfo.GetMsg ? hostInfo.GetMsg(hostInfo.ModuleNumber, number) : nullptr;
  return text ? text : "";
}
