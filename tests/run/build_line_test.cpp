// The build line of the configuration dialog, made at compile time from the
// compiler's __DATE__ and __TIME__: the weekday is worked out from the date.
#include <gtest/gtest.h>

#include "run/config_dialog.h"

namespace {

TEST(BuildLine, FromTheCompilersDateAndTime) {
  const struct {
    const char* date;
    const char* time;
    const char* line;
  } cases[] = {
      {"Jan 23 2015", "14:00:57", "Build: Fri Jan 23 14:00:57 2015"},
      {"Feb 29 2024", "00:00:00", "Build: Thu Feb 29 00:00:00 2024"},  // leap day
      {"Mar  1 2100", "23:59:59", "Build: Mon Mar  1 23:59:59 2100"},  // 2100 is no leap year
      {"Jan  1 2000", "08:15:00", "Build: Sat Jan  1 08:15:00 2000"},  // January counts with 1999
      {"Dec 31 1999", "12:00:00", "Build: Fri Dec 31 12:00:00 1999"},
  };
  for (const auto& c : cases) EXPECT_STREQ(BuildLine(c.date, c.time).data(), c.line) << c.date;
}

}  // namespace
