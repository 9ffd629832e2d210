// The path helpers on Windows are the shell's own.
#include <windows.h>
#include <shlwapi.h>

#include "platform/platform.h"

bool PlatPathRemoveFileSpec(char* path) { return path != nullptr && PathRemoveFileSpecA(path); }

bool PlatPathAppend(char* path, const char* more) {
  return path != nullptr && more != nullptr && PathAppendA(path, more);
}

bool PlatPathRenameExtension(char* path, const char* extension) {
  return path != nullptr && extension != nullptr && PathRenameExtensionA(path, extension);
}

bool PlatFullPath(const char* path, char* out) {
  if (path == nullptr || out == nullptr) return false;
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  const DWORD m = GetLongPathNameA(full, out, MAX_PATH);
  return m != 0 && m < MAX_PATH;
}
