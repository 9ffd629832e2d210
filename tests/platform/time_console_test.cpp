// Time and the console: the tick advances, the UTC date agrees with the C
// library, 64-bit local times round trip past 2038, and the console answers
// what its provider (POSIX) or the real console (Windows, on a terminal) says.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/platform.h"

namespace {

TEST(TimeTest, TickAdvancesAndUtcDateAgreesWithTheClock) {
  uint32_t before = PlatTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  uint32_t elapsed = PlatTickCount() - before;
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 5000u);

  PlatSystemTime now{};
  PlatUtcNow(&now);
  std::time_t clock = std::time(nullptr);
  std::tm utc = *std::gmtime(&clock);
  EXPECT_EQ(now.year, utc.tm_year + 1900);
  EXPECT_EQ(now.month, utc.tm_mon + 1);
  EXPECT_EQ(now.day, utc.tm_mday);
  EXPECT_EQ(now.dayOfWeek, utc.tm_wday);
  EXPECT_LT(now.milliseconds, 1000);
}

TEST(TimeTest, LocalTimesRoundTripIn64Bits) {
  const int64_t seconds[] = {0, 86400 * 365, 2147483647, int64_t{2147483647} + 86400 * 400,
                             int64_t{4102444800} /* 2100-01-01 */};
  for (int64_t value : seconds) {
    PlatLocalTime local{};
    ASSERT_TRUE(PlatLocalTimeFromSeconds(value, &local)) << value;
    int64_t back = -1;
    ASSERT_TRUE(PlatSecondsFromLocalTime(&local, &back)) << value;
    EXPECT_EQ(back, value);
  }
  PlatLocalTime y2100{};
  PlatLocalTimeFromSeconds(4102444800 + 86400, &y2100);
  EXPECT_EQ(y2100.year, 2100);
}

#if !defined(_WIN32)
struct FakeConsole {
  int width, height, pending;
};

TEST(ConsoleTest, AnswersComeFromTheInstalledProvider) {
  int width = 0, height = 0;
  PlatInputEvent events[4];
  EXPECT_FALSE(PlatConsoleSize(&width, &height)) << "no console installed";
  EXPECT_EQ(PlatConsolePendingEvents(), 0);

  FakeConsole fake{132, 43, 2};
  PlatConsoleProvider provider{
      &fake,
      [](void* context, int* w, int* h) {
        auto* console = static_cast<FakeConsole*>(context);
        *w = console->width;
        *h = console->height;
        return true;
      },
      [](void* context) { return static_cast<FakeConsole*>(context)->pending; },
      [](void* context, PlatInputEvent* out, int count) {
        auto* console = static_cast<FakeConsole*>(context);
        int n = count < console->pending ? count : console->pending;
        for (int i = 0; i < n; ++i) out[i] = PlatInputEvent{kKeyEvent, 1, 27, 27, 0};
        console->pending -= n;
        return n;
      }};
  PlatInstallConsole(&provider);
  EXPECT_TRUE(PlatConsoleSize(&width, &height));
  EXPECT_EQ(width, 132);
  EXPECT_EQ(height, 43);
  EXPECT_EQ(PlatConsolePendingEvents(), 2);
  EXPECT_EQ(PlatConsoleReadEvents(events, 4), 2);
  EXPECT_EQ(events[1].virtualKey, 27);
  EXPECT_EQ(PlatConsolePendingEvents(), 0);
  PlatInstallConsole(nullptr);
  EXPECT_FALSE(PlatConsoleSize(&width, &height));
}
#else
// Under wine on a pseudo-terminal the real console answers.
TEST(ConsoleTest, TheRealConsoleHasASize) {
  int width = 0, height = 0;
  ASSERT_TRUE(PlatConsoleSize(&width, &height));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_GE(PlatConsolePendingEvents(), 0);
}
#endif

}  // namespace
