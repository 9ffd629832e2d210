// The template path: the table's full, resolved path (so that every path
// the same file is opened by finds its one template, and tables of one name
// in different folders keep theirs apart), its extension changed first, so
// that a dot in a folder name is never taken for it, then the platform
// places the name in its template folder.
#include "run/template_path.h"

#include <cstring>

#include "shell/host_copy.h"

bool TemplatePath(const Browser& b, char* path) {
  char table[kPathMax];
  const size_t length = strnlen(b.fileName, kPathMax);
  if (length == 0 || length >= kPathMax) return false;
  // A table that is gone keeps the path it was opened by.
  if (!PlatFullPath(b.fileName, table)) std::memcpy(table, b.fileName, length + 1);
  char folder[kPathMax];
  return PlatPathRenameExtension(table, ".tpl") && PlatTemplateFolder(hostInfo.ModuleName, folder) &&
         PlatTemplateFile(folder, table, path);
}
