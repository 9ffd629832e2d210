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
