// Time on POSIX: a millisecond tick from the monotonic clock (wrapping like
// GetTickCount), the UTC calendar date, a sleep, and 64-bit local-time
// conversions.
// Values the C library refuses are answered with false.
#include <sched.h>
#include <cerrno>
#include <time.h>

#include "platform/local_time.h"
#include "platform/platform.h"

uint32_t PlatTickCount() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void PlatUtcNow(PlatSystemTime* now) {
  if (now == nullptr) return;
  struct timespec clock {};
  clock_gettime(CLOCK_REALTIME, &clock);
  struct tm parts {};
  gmtime_r(&clock.tv_sec, &parts);
  now->year = static_cast<uint16_t>(parts.tm_year + 1900);
  now->month = static_cast<uint16_t>(parts.tm_mon + 1);
  now->dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
  now->day = static_cast<uint16_t>(parts.tm_mday);
  now->hour = static_cast<uint16_t>(parts.tm_hour);
  now->minute = static_cast<uint16_t>(parts.tm_min);
  now->second = static_cast<uint16_t>(parts.tm_sec);
  now->milliseconds = static_cast<uint16_t>(clock.tv_nsec / 1000000);
}

void PlatYield() { sched_yield(); }

void PlatSleep(uint32_t milliseconds) {
  struct timespec wait {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

bool PlatLocalTimeFromSeconds(int64_t seconds, PlatLocalTime* out) {
  if (out == nullptr) return false;
  time_t value = static_cast<time_t>(seconds);
  struct tm parts {};
  if (localtime_r(&value, &parts) == nullptr) return false;
  *out = LocalTimeFromTm(parts);
  return true;
}

bool PlatSecondsFromLocalTime(const PlatLocalTime* in, int64_t* seconds) {
  if (in == nullptr || seconds == nullptr) return false;
  struct tm parts = TmFromLocalTime(*in);
  time_t value = mktime(&parts);
  if (parts.tm_wday < 0) return false;
  *seconds = static_cast<int64_t>(value);
  return true;
}
