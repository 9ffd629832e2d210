// Message texts through the startup copy.
#include "shell/host_calls.h"

#include "shell/host_copy.h"

const PluginStartupInfo& Host() { return hostInfo; }
const FarStandardFunctions& Fsf() { return hostFunctions; }

const char* Msg(int number) {
  const char* text = hostInfo.GetMsg ? hostInfo.GetMsg(hostInfo.ModuleNumber, number) : nullptr;
  return text ? text : "";
}
