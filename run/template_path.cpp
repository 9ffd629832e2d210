// The template path: the extension is changed on the table's own path first,
// so that a dot in a folder name is never taken for it, then the platform
// places the name in its template folder.
#include "run/template_path.h"

#include <cstring>

#include "shell/host_copy.h"

bool TemplatePath(const Browser& b, char* path) {
  char table[kPathMax];
  const size_t length = strnlen(b.fileName, kPathMax);
  if (length == 0 || length >= kPathMax) return false;
  std::memcpy(table, b.fileName, length + 1);
  char folder[kPathMax];
  return PlatPathRenameExtension(table, ".tpl") && PlatTemplateFolder(hostInfo.ModuleName, folder) &&
         PlatTemplateFile(folder, table, path);
}
