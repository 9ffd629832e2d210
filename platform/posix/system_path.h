// Internal to platform/posix: OEM paths as the host hands them over, turned
// into the file system's UTF-8. A path that does not convert whole (or does
// not fit) is refused rather than opened under a different name.
#pragma once

#include <cstddef>

inline constexpr size_t kSystemPathMax = 4096;

bool SystemPath(const char* oemPath, char (&utf8)[kSystemPathMax]);
