// Internal to platform/: between the C library's calendar record and ours,
// for the 64-bit local-time conversions of posix/ and win32/.
#pragma once

#include <ctime>

#include "platform/platform.h"

inline PlatLocalTime LocalTimeFromTm(const std::tm& parts) {
  return PlatLocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

// tm_wday is set to -1: mktime overwrites it only when it succeeds, which is
// how a genuine answer of -1 (one second before the epoch) is told apart.
inline std::tm TmFromLocalTime(const PlatLocalTime& time) {
  std::tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  parts.tm_isdst = -1;
  parts.tm_wday = -1;
  return parts;
}
