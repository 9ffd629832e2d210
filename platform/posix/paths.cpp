// The three path helpers on '/' paths, with the rules of their Win32 models
// (PathRemoveFileSpecA, PathAppendA, PathRenameExtensionA): buffers of at
// least 260 characters; a result that would not fit answers false, and (as
// there) an append then leaves the path empty while a renamed extension
// leaves it as it was. A null path answers false. And the full path of a
// file, by realpath.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/system_path.h"

namespace {

constexpr size_t kPathMax = 260;

char* LastSlash(char* path) { return std::strrchr(path, '/'); }

bool Overflow(char* path) {
  *path = '\0';
  return false;
}

}  // namespace

bool PlatPathRemoveFileSpec(char* path) {
  if (path == nullptr || *path == '\0') return false;
  char* slash = LastSlash(path);
  if (slash == nullptr) {
    *path = '\0';  // a bare name: nothing of it is a folder
    return true;
  }
  if (slash == path) {  // the root stays the root
    if (path[1] == '\0') return false;
    path[1] = '\0';
    return true;
  }
  *slash = '\0';
  return true;
}

// An absolute name appended stays whole; otherwise one '/' joins the parts.
bool PlatPathAppend(char* path, const char* more) {
  if (path == nullptr || more == nullptr) return false;
  if (*more == '/') {
    if (std::strlen(more) >= kPathMax) return Overflow(path);
    std::memmove(path, more, std::strlen(more) + 1);
    return true;
  }
  if (*more == '\0') return true;
  size_t length = std::strlen(path);
  bool joiner = length != 0 && path[length - 1] != '/';
  if (length + joiner + std::strlen(more) >= kPathMax) return Overflow(path);
  if (joiner) path[length++] = '/';
  std::strcpy(path + length, more);
  return true;
}

// The extension is the last '.' of the last name and all after it; a name
// without one gets the extension appended.
bool PlatPathRenameExtension(char* path, const char* extension) {
  if (path == nullptr || extension == nullptr) return false;
  char* name = LastSlash(path);
  name = name == nullptr ? path : name + 1;
  char* dot = std::strrchr(name, '.');
  char* at = dot != nullptr ? dot : name + std::strlen(name);
  if (static_cast<size_t>(at - path) + std::strlen(extension) >= kPathMax) return false;
  std::strcpy(at, extension);
  return true;
}

bool PlatFullPath(const char* path, char* out) {
  char name[kSystemPathMax];
  if (path == nullptr || out == nullptr || !SystemPath(path, name)) return false;
  char resolved[PATH_MAX];
  if (realpath(name, resolved) == nullptr) return false;
  char oem[kSystemPathMax];
  if (PlatUtf8ToOem(resolved, oem, sizeof oem) != 0) return false;
  const size_t length = std::strlen(oem);
  if (length + 1 > kPathMax) return false;
  std::memcpy(out, oem, length + 1);
  return true;
}
