// The configuration dialog: shows the settings as they stand in the registry
// and, when the user confirms, writes all eleven of them back; a cancelled
// dialog writes nothing. It never touches a Browser: the browse screen reloads
// the settings itself afterwards. A key that cannot be opened, or lists that
// cannot be allocated, are reported in a warning box instead of the dialog.
#pragma once

#include <array>

// Runs the dialog with the current run heap (made current by the caller);
// true when the user saved the settings and they were stored (a failed
// store is shown).
bool ConfigDialog();

// "Build: Fri Jan 23 14:00:57 2015" from the compiler's date and time texts
// ("Jan 23 2015", "14:00:57"): weekday, month, day padded with a blank, time,
// year. The weekday is computed from the date (proleptic Gregorian calendar).
inline constexpr int kBuildLineSize = 32;

constexpr std::array<char, kBuildLineSize> BuildLine(const char* date, const char* time) {
  constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  constexpr const char* kDays = "SunMonTueWedThuFriSat";
  int month = 0;
  while (month < 11 && !(kMonths[month * 3] == date[0] && kMonths[month * 3 + 1] == date[1] &&
                         kMonths[month * 3 + 2] == date[2]))
    ++month;
  const int day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
  int year = 0;
  for (int i = 7; i < 11; ++i) year = year * 10 + (date[i] - '0');
  // Sakamoto's rule: 0 is Sunday; January and February count with the year before.
  constexpr int kMonthOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int y = month < 2 ? year - 1 : year;
  const int weekday = (y + y / 4 - y / 100 + y / 400 + kMonthOffsets[month] + day) % 7;

  std::array<char, kBuildLineSize> line{};
  int at = 0;
  auto put = [&](const char* text, int count) {
    for (int i = 0; i < count; ++i) line[at++] = text[i];
  };
  put("Build: ", 7);
  put(kDays + weekday * 3, 3);
  put(" ", 1);
  put(date, 6);  // "Jan 23"
  put(" ", 1);
  put(time, 8);
  put(" ", 1);
  put(date + 7, 4);
  return line;
}
