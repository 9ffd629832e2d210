// Processes on Windows: this one's number, and whether a number names none.
#include <windows.h>

#include "platform/platform.h"

uint32_t PlatProcessId() { return GetCurrentProcessId(); }

bool PlatProcessGone(uint32_t process) {
  if (process == 0) return false;  // the idle process: no process of ours
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // denied: it runs
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
  CloseHandle(handle);
  return ended;
}
