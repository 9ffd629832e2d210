// Time on Windows: GetTickCount, GetSystemTime, Sleep(0), and the C
// library's 64-bit local-time conversions. Values it refuses answer false.
#include <windows.h>

#include <ctime>

#include "platform/local_time.h"
#include "platform/platform.h"

uint32_t PlatTickCount() { return GetTickCount(); }

void PlatUtcNow(PlatSystemTime* now) {
  if (now == nullptr) return;
  SYSTEMTIME system{};
  GetSystemTime(&system);
  *now = PlatSystemTime{system.wYear, system.wMonth,  system.wDayOfWeek, system.wDay,
                        system.wHour, system.wMinute, system.wSecond,    system.wMilliseconds};
}

void PlatYield() { Sleep(0); }

bool PlatLocalTimeFromSeconds(int64_t seconds, PlatLocalTime* out) {
  if (out == nullptr) return false;
  __time64_t value = seconds;
  std::tm parts{};
  if (_localtime64_s(&parts, &value) != 0) return false;
  *out = LocalTimeFromTm(parts);
  return true;
}

bool PlatSecondsFromLocalTime(const PlatLocalTime* in, int64_t* seconds) {
  if (in == nullptr || seconds == nullptr) return false;
  std::tm parts = TmFromLocalTime(*in);
  __time64_t value = _mktime64(&parts);
  if (value == -1 && parts.tm_wday < 0) return false;
  *seconds = value;
  return true;
}
