// The POSIX and Windows forms of the test helpers in test_system.h.
#include "test_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// TZ as the process started, taken before the first change.
struct StartZone {
  bool taken = false;
  bool set = false;
  std::string text;
} startZone;

void SetZoneText(const char* tz) {
  if (!startZone.taken) {
    const char* now = std::getenv("TZ");
    startZone = StartZone{true, now != nullptr, now != nullptr ? now : ""};
  }
#if defined(_WIN32)
  _putenv_s("TZ", tz != nullptr ? tz : "");  // an empty value removes the variable
  _tzset();
#else
  if (tz != nullptr) setenv("TZ", tz, 1);
  else unsetenv("TZ");
  tzset();
#endif
}

}  // namespace

void UseZone(const char* tz) { SetZoneText(tz); }

bool UseZone(const char* posix, const char* windows) {
#if defined(_WIN32)
  const char* tz = windows;
  (void)posix;
#else
  const char* tz = posix;
  (void)windows;
#endif
  if (tz == nullptr) return false;
  SetZoneText(tz);
  return true;
}

void RestoreZone() {
  if (startZone.taken) SetZoneText(startZone.set ? startZone.text.c_str() : nullptr);
}

std::filesystem::path FreshFolder(const std::string& label) {
#if defined(_WIN32)
  int pid = _getpid();
#else
  int pid = getpid();
#endif
  std::filesystem::path folder = std::filesystem::temp_directory_path() / (label + "-" + std::to_string(pid));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path TestFolder(const std::string& kind) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "tabulor-" + kind + "-" + info->test_suite_name() + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return FreshFolder(name);
}

int OpenFileCount() {
#if defined(_WIN32)
  return 0;
#else
  int count = 0;
  std::error_code ignored;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ignored);
       it != std::filesystem::directory_iterator(); it.increment(ignored))
    ++count;
  return count;
#endif
}
