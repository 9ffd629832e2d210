// The remembered day offsets of B values give exactly what the platform's
// conversion gives, in zones with daylight saving, half-hour and 45-minute
// offsets, around every switch, and a new run reads a changed zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <tuple>

#include "engine/engine_heap.h"
#include "engine/local_time.h"
#include "engine_test.h"

namespace {

using LocalTime = EngineTest;

void UseZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

auto Fields(const PlatLocalTime& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); }

// Compares the two conversions at seconds; answers false on a difference.
bool Same(int64_t seconds) {
  PlatLocalTime expected{}, actual{};
  bool ok = PlatLocalTimeFromSeconds(seconds, &expected);
  EXPECT_EQ(LocalTimeOf(seconds, &actual), ok) << seconds;
  if (!ok) return true;
  EXPECT_EQ(Fields(actual), Fields(expected)) << seconds;
  return Fields(actual) == Fields(expected);
}

TEST_F(LocalTime, SameAsThePlatformInEveryZone) {
  const char* zones[] = {"UTC", "<+03>-3", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                         "Asia/Kathmandu", "America/St_Johns", "Africa/Monrovia", "EST5EDT,M3.2.0,M11.1.0"};
  std::mt19937_64 random(7);
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    UseZone(zone);
    ForgetLocalTimes();
    int failures = 0;
    // 1972 (Monrovia's odd offset ends then) and 2024 densely, at steps of
    // 20 min 13 s that fall on every part of the day in turn.
    for (int64_t start : {int64_t{63072000}, int64_t{1704067200}})
      for (int64_t t = start; t < start + 31622400 && failures < 5; t += 1213) failures += !Same(t);
    // Every second of the hours around the switches of 2024 in the zone.
    for (int64_t t = 1704067200; t < 1735689600 && failures < 5; t += 3600) {
      int64_t a = 0, b = 0;
      PlatLocalTime x, y;
      PlatLocalTimeFromSeconds(t, &x);
      PlatLocalTimeFromSeconds(t + 3600, &y);
      a = x.hour * 60 + x.minute;
      b = y.hour * 60 + y.minute;
      if ((b - a + 1440) % 1440 != 60)
        for (int64_t s = t - 60; s <= t + 3660 && failures < 5; ++s) failures += !Same(s);
    }
    for (int i = 0; i < 5000 && failures < 5; ++i) failures += !Same(static_cast<int64_t>(random() % 32536850400));
    EXPECT_EQ(failures, 0);
  }
  UseZone("UTC");
}

TEST_F(LocalTime, ANewRunReadsTheZoneAgain) {
  const int64_t noon = 1719835200;  // 2024-07-01 12:00:00 UTC
  PlatLocalTime t;
  UseZone("<+03>-3");
  SetEngineHeap(nullptr);
  SetEngineHeap(heap);
  ASSERT_TRUE(LocalTimeOf(noon, &t));
  EXPECT_EQ(t.hour, 15);
  UseZone("<-05>5");
  PlatHeap next = PlatHeapCreate(0x10000);
  SetEngineHeap(next);  // the start of another run
  ASSERT_TRUE(LocalTimeOf(noon, &t));
  EXPECT_EQ(t.hour, 7);
  SetEngineHeap(heap);
  PlatHeapDestroy(next);
  UseZone("UTC");
}

}  // namespace
