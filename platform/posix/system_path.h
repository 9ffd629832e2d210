// Internal to platform/posix: OEM paths as the host hands them over, turned
// into the file system's UTF-8 (a path that does not convert whole, or does
// not fit, is refused rather than opened under a different name), and the
// folder sync that makes a rename durable.
#pragma once

#include <cstddef>

inline constexpr size_t kSystemPathMax = 4096;

bool SystemPath(const char* oemPath, char (&utf8)[kSystemPathMax]);
// fsync of the folder that holds utf8Path, so a rename into it is durable;
// nothing happens when the folder cannot be opened.
void SyncFolderOf(const char* utf8Path);
