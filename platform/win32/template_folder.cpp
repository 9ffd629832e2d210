// The folder of view templates on Windows: the plug-in's own folder (the
// module path without its file name), and the file of a table in it by the
// shell's own rule (PathAppendA: a bare name lands in the folder, a full path
// stands whole, so its template lies beside the table). The hidden attribute,
// not the name, hides the file here.
#include <windows.h>
#include <shlwapi.h>

#include <cstring>

#include "platform/platform.h"

bool PlatTemplateFolder(const char* modulePath, char* folder) {
  if (modulePath == nullptr || std::strlen(modulePath) >= MAX_PATH) return false;
  std::memcpy(folder, modulePath, std::strlen(modulePath) + 1);
  return PathRemoveFileSpecA(folder) && folder[0] != 0;
}

bool PlatTemplateFile(const char* folder, const char* tableFile, char* path) {
  if (std::strlen(folder) >= MAX_PATH) return false;
  std::memcpy(path, folder, std::strlen(folder) + 1);
  return PathAppendA(path, tableFile) != 0;
}
