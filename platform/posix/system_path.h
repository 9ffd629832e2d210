// Internal to platform/posix: OEM paths as the host hands them over, turned
// into the file system's UTF-8 (a path that does not convert whole, or does
// not fit, is refused rather than opened under a different name), the folder
// sync that makes a rename durable, and the owner and mode a replacement
// takes from the file it replaces.
#pragma once

#include <cstddef>

inline constexpr size_t kSystemPathMax = 4096;

bool SystemPath(const char* oemPath, char (&utf8)[kSystemPathMax]);
// fsync of the folder that holds utf8Path, so a rename into it is durable;
// false when the folder cannot be opened or flushed.
bool SyncFolderOf(const char* utf8Path);
// Gives the open file fd the owner, group and permission bits of the file at
// utf8Model (PlatAccessAnswer; without a model file, the mode a new file of
// the process gets).
int KeepAccessOf(int fd, const char* utf8Model);
