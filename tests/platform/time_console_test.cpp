// Time and the console: the tick advances, the UTC date agrees with the C
// library, 64-bit local times round trip past 2038, and the console answers
// what its provider (POSIX) or the real console (Windows, on a terminal) says.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

TEST(TimeTest, TickAdvancesAndUtcDateAgreesWithTheClock) {
  uint32_t before = PlatTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  uint32_t elapsed = PlatTickCount() - before;
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 5000u);

  // The C library's clock read before and after: a run across midnight UTC
  // sees two days, and the platform's date is one of them.
  const std::time_t clockBefore = std::time(nullptr);
  PlatSystemTime now{};
  PlatUtcNow(&now);
  const std::time_t clockAfter = std::time(nullptr);
  const auto day = [](int year, int month, int mday, int wday) {
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(mday) + " day " +
           std::to_string(wday);
  };
  const auto libraryDay = [&day](std::time_t clock) {
    const std::tm utc = *std::gmtime(&clock);
    return day(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_wday);
  };
  const std::string platform = day(now.year, now.month, now.day, now.dayOfWeek);
  EXPECT_TRUE(platform == libraryDay(clockBefore) || platform == libraryDay(clockAfter))
      << platform << " is neither " << libraryDay(clockBefore) << " nor " << libraryDay(clockAfter);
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
// Under wine on a pseudo-terminal the real console answers: its size, and
// the events written into its input buffer, counted and read back in order.
TEST(ConsoleTest, TheRealConsoleHasASizeAndCountsQueuedEvents) {
  int width = 0, height = 0;
  ASSERT_TRUE(PlatConsoleSize(&width, &height));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);

  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_TRUE(FlushConsoleInputBuffer(input));
  EXPECT_EQ(PlatConsolePendingEvents(), 0);
  INPUT_RECORD records[3] = {};
  const WORD keys[3] = {VK_ESCAPE, 'A', VK_RETURN};
  for (int i = 0; i < 3; ++i) {
    records[i].EventType = KEY_EVENT;
    records[i].Event.KeyEvent.bKeyDown = i != 1;
    records[i].Event.KeyEvent.wRepeatCount = 1;
    records[i].Event.KeyEvent.wVirtualKeyCode = keys[i];
  }
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(input, records, 3, &written));
  ASSERT_EQ(written, 3u);
  EXPECT_EQ(PlatConsolePendingEvents(), 3);
  PlatInputEvent events[4] = {};
  ASSERT_EQ(PlatConsoleReadEvents(events, 2), 2);
  EXPECT_EQ(PlatConsolePendingEvents(), 1) << "what was read is gone";
  ASSERT_EQ(PlatConsoleReadEvents(events + 2, 2), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].eventType, kKeyEvent) << i;
    EXPECT_EQ(events[i].virtualKey, keys[i]) << i;
    EXPECT_EQ(events[i].keyDown, i != 1 ? 1 : 0) << i;
  }
  EXPECT_EQ(PlatConsolePendingEvents(), 0);
}
#endif

}  // namespace
