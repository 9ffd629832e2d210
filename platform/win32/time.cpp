// Time on Windows: GetTickCount, GetSystemTime, Sleep(0), and the C
// library's 64-bit local-time conversions. Values it refuses answer false.
#include <windows.h>

#include <climits>
#include <ctime>

#include "platform/local_time.h"
#include "platform/platform.h"

namespace {

// The C runtime's 64-bit conversions stop before the B field's last second
// (3001-01-19 21:59:59 UTC): current runtimes at 3001-01-01 07:59:59 UTC,
// older ones later. Times from 2400 on are therefore converted whole 400-year
// cycles earlier and the years added back: the Gregorian calendar repeats
// every 146097 days, a whole number of weeks, and so does every daylight
// rule the runtime knows (a weekday of a month), so the answer is the same,
// and it is the same under every runtime.
constexpr int kCycleYears = 400;
constexpr int64_t kCycleSeconds = int64_t{146097} * 86400;
constexpr int kFirstShiftedYear = 2000 + kCycleYears;
constexpr int64_t kFirstShiftedSecond = int64_t{946684800} + kCycleSeconds;  // 2400-01-01 00:00 UTC

}  // namespace

uint32_t PlatTickCount() { return GetTickCount(); }

void PlatUtcNow(PlatSystemTime* now) {
  if (now == nullptr) return;
  SYSTEMTIME system{};
  GetSystemTime(&system);
  *now = PlatSystemTime{system.wYear, system.wMonth,  system.wDayOfWeek, system.wDay,
                        system.wHour, system.wMinute, system.wSecond,    system.wMilliseconds};
}

void PlatYield() { Sleep(0); }
void PlatSleep(uint32_t milliseconds) { Sleep(milliseconds); }

bool PlatLocalTimeFromSeconds(int64_t seconds, PlatLocalTime* out) {
  if (out == nullptr) return false;
  int64_t cycles = seconds >= kFirstShiftedSecond ? (seconds - kFirstShiftedSecond) / kCycleSeconds + 1 : 0;
  __time64_t value = seconds - cycles * kCycleSeconds;
  std::tm parts{};
  if (_localtime64_s(&parts, &value) != 0) return false;
  int64_t year = parts.tm_year + 1900 + cycles * kCycleYears;
  if (year > INT_MAX) return false;
  *out = LocalTimeFromTm(parts);
  out->year = static_cast<int>(year);
  return true;
}

bool PlatSecondsFromLocalTime(const PlatLocalTime* in, int64_t* seconds) {
  if (in == nullptr || seconds == nullptr) return false;
  int cycles = in->year >= kFirstShiftedYear ? (in->year - kFirstShiftedYear) / kCycleYears + 1 : 0;
  PlatLocalTime earlier = *in;
  earlier.year -= cycles * kCycleYears;
  std::tm parts = TmFromLocalTime(earlier);
  __time64_t value = _mktime64(&parts);
  if (value == -1 && parts.tm_wday < 0) return false;
  *seconds = value + cycles * kCycleSeconds;
  return true;
}
