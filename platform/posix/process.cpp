// Processes on POSIX: this one's number, and whether a number names none.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/platform.h"

uint32_t PlatProcessId() { return static_cast<uint32_t>(getpid()); }

bool PlatProcessGone(uint32_t process) {
  if (process == 0 || process > static_cast<uint32_t>(INT_MAX)) return false;  // no single process
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}
