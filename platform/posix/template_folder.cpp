// The folder of view templates on POSIX and the file of a table in it. The
// module's folder belongs to the installation there, not to the user, so the
// files go to the user's data folder: $XDG_DATA_HOME/tabulor/templates (an
// absolute XDG_DATA_HOME only), else ~/.local/share/tabulor/templates, made
// (mode 0700) when missing. A table's whole path folds into one file name,
// so a save never aims at a folder that does not exist and two tables of the
// same name in different folders keep different files; the leading dot is
// what hides a file here.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr size_t kPathMax = 260;

// Every folder of path, from the root down; true when path is a folder then.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool PlatTemplateFolder(const char* /*modulePath*/, char* folder) {
  std::string path;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    path = std::string(data) + "/tabulor/templates";
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    path = std::string(home) + "/.local/share/tabulor/templates";
  else
    return false;
  if (!MakeFolders(path)) return false;
  // The plug-in speaks OEM (with the escapes of the names the page cannot
  // hold): a folder name that does not fit is refused.
  char oem[kPathMax];
  if (!PlatNameFromSystem(path.c_str(), oem, sizeof oem)) return false;
  std::memcpy(folder, oem, std::strlen(oem) + 1);
  return true;
}

// "%" becomes "%25" and "/" "%2F", so different paths never share a name.
bool PlatTemplateFile(const char* folder, const char* tableFile, char* path) {
  std::string name = std::string(folder) + "/.";
  for (const char* p = tableFile; *p; ++p) {
    if (*p == '%') name += "%25";
    else if (*p == '/') name += "%2F";
    else name += *p;
  }
  if (name.size() >= kPathMax) return false;
  std::memcpy(path, name.c_str(), name.size() + 1);
  return true;
}
