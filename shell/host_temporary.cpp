// The host's temporary folder and the memo editor's file in it.
#include "shell/host_temporary.h"

#include <cstdio>
#include <cstring>

#include "engine/temporary_files.h"
#include "shell/host_calls.h"

bool HostTemporaryFolder(char* folder) {
  char name[kPathMax] = "";
  if (!hostFunctions.MkTemp || !hostFunctions.MkTemp(name, "memo")) return false;
  const size_t length = FolderLength(name);
  std::memcpy(folder, name, length);
  folder[length] = 0;
  return true;
}

bool MakeEditorTemporary(char* path) {
  char folder[kPathMax], beside[kPathMax + 8];
  if (!HostTemporaryFolder(folder)) return false;
  std::snprintf(beside, sizeof beside, "%smemo", folder);
  const PlatFile file = CreateTemporary(beside, "", kFileWrite, path);
  if (file == kNoFile) return false;
  PlatFileClose(file);
  return true;
}
