// The remembered day offsets of B values give exactly what the platform's
// conversion gives, in zones with daylight saving, half-hour and 45-minute
// offsets, around every switch, and a new run reads a changed zone.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "engine/engine_heap.h"
#include "engine/local_time.h"
#include "engine_test.h"
#include "test_system.h"

namespace {

using LocalTime = EngineTest;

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

// 800 years later the Gregorian calendar and the zone's present rules repeat,
// so the platform's conversion must read the same date 800 years on (on
// Windows the runtime's own range ends in 3001 and later times go through
// whole cycles). Answers false on a difference.
bool SameEightCenturiesOn(int64_t seconds) {
  constexpr int64_t kEightCenturies = 2 * int64_t{146097} * 86400;
  PlatLocalTime now{}, later{};
  EXPECT_TRUE(PlatLocalTimeFromSeconds(seconds, &now)) << seconds;
  EXPECT_TRUE(PlatLocalTimeFromSeconds(seconds + kEightCenturies, &later)) << seconds;
  now.year += 800;
  EXPECT_EQ(Fields(later), Fields(now)) << seconds;
  return Fields(later) == Fields(now);
}

struct Zone {
  const char* label;
  const char* posix;
  const char* windows;  // the C runtime's form, or null
  const char* notOnWindows;  // why the C runtime cannot state it
};

// The first zones run on both platforms: the C runtime's form with a
// daylight name switches by its own built-in US rules, and POSIX is given
// the present US rules explicitly. The others need the zone database.
const Zone kZones[] = {
    {"Utc", "UTC0", "UTC0", nullptr},
    {"FixedPlus3", "ABC-3", "ABC-3", nullptr},
    {"CentralWithDaylight", "CET-1CEST,M3.2.0,M11.1.0", "CET-1CEST", nullptr},
    {"EasternWithDaylight", "EST5EDT,M3.2.0,M11.1.0", "EST5EDT", nullptr},
    {"HalfHourWithDaylight", "NST+3:30NDT,M3.2.0,M11.1.0", "NST+3:30NDT", nullptr},
    {"FortyFiveMinutes", "NPT-5:45", "NPT-5:45", nullptr},
    {"Berlin", "Europe/Berlin", nullptr, "the zone's historic rules"},
    {"NewYork", "America/New_York", nullptr, "the zone's historic rules"},
    {"LordHowe", "Australia/Lord_Howe", nullptr, "a half-hour daylight shift"},
    {"Kathmandu", "Asia/Kathmandu", nullptr, "the change from +5:30 to +5:45 in 1986"},
    {"StJohns", "America/St_Johns", nullptr, "the zone's historic rules"},
    {"Monrovia", "Africa/Monrovia", nullptr, "the change of offset in 1972"},
};

class LocalTimeInZone : public EngineTest, public ::testing::WithParamInterface<Zone> {};

TEST_P(LocalTimeInZone, SameAsThePlatform) {
  const Zone& zone = GetParam();
  if (!UseZone(zone.posix, zone.windows))
    GTEST_SKIP() << "the Windows C runtime's TZ form cannot state " << zone.notOnWindows;
  ForgetLocalTimes();
  std::mt19937_64 random(7);
  int failures = 0;
  // 1972 (Monrovia's odd offset ends then) and 2024 densely, at steps of
  // 20 min 13 s that fall on every part of the day in turn.
  for (int64_t start : {int64_t{63072000}, int64_t{1704067200}})
    for (int64_t t = start; t < start + 31622400 && failures < 5; t += 1213) failures += !Same(t);
  for (int64_t t = 1704067200; t < 1704067200 + 31622400 && failures < 5; t += 1213)
    failures += !SameEightCenturiesOn(t);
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

INSTANTIATE_TEST_SUITE_P(Zones, LocalTimeInZone, ::testing::ValuesIn(kZones),
                         [](const ::testing::TestParamInfo<Zone>& info) { return std::string(info.param.label); });

TEST_F(LocalTime, ANewRunReadsTheZoneAgain) {
  const int64_t noon = 1719835200;  // 2024-07-01 12:00:00 UTC
  PlatLocalTime t;
  UseZone("ABC-3");
  SetEngineHeap(nullptr);
  SetEngineHeap(heap);
  ASSERT_TRUE(LocalTimeOf(noon, &t));
  EXPECT_EQ(t.hour, 15);
  UseZone("ABC+5");
  PlatHeap next = PlatHeapCreate(0x10000);
  SetEngineHeap(next);  // the start of another run
  ASSERT_TRUE(LocalTimeOf(noon, &t));
  EXPECT_EQ(t.hour, 7);
  SetEngineHeap(heap);
  PlatHeapDestroy(next);
}

}  // namespace
