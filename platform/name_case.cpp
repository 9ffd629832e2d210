// Finding an existing file by a name that may differ from the file's in ASCII
// letter case, as names written on systems that ignore case do (a table t.dbf
// beside its memo file T.FPT). Only letters A-Z and a-z fold; every other
// byte must be equal. The folder is read through the installed file calls,
// so a test's volume answers as the system does.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sys_file.h"

namespace {

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Folded(char c) { return IsUpper(c) ? static_cast<char>(c + 32) : c; }

bool EqualAnyCase(const char* a, const char* b) {
  for (; *a != '\0' && Folded(*a) == Folded(*b); ++a, ++b) {}
  return *a == '\0' && *b == '\0';
}

// The text after the name's last dot, or the empty text.
const char* Extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr ? dot + 1 : "";
}

// True when every letter of extension has the case of model's letter at the
// same place, or of model's last letter before it.
bool SpelledLike(const char* extension, const char* model) {
  size_t modelLength = std::strlen(model);
  int upper = -1;  // -1: no letter of the model seen yet
  for (size_t i = 0; extension[i] != '\0'; ++i) {
    if (i < modelLength && (IsUpper(model[i]) || IsLower(model[i]))) upper = IsUpper(model[i]);
    char c = extension[i];
    if (upper >= 0 && (IsUpper(c) || IsLower(c)) && IsUpper(c) != (upper == 1)) return false;
  }
  return true;
}

struct CaseSearch {
  const char* name;       // the name looked for (no folder)
  const char* spelling;   // the extension whose spelling is preferred, or null
  std::string best;       // the match chosen so far, empty when none
  bool bestSpelled = false;
};

void Consider(void* context, const char* candidate) {
  auto& search = *static_cast<CaseSearch*>(context);
  if (!EqualAnyCase(search.name, candidate)) return;
  bool spelled = search.spelling == nullptr || SpelledLike(Extension(candidate), search.spelling);
  bool better = search.best.empty() || (spelled && !search.bestSpelled) ||
                (spelled == search.bestSpelled && std::strcmp(candidate, search.best.c_str()) < 0);
  if (!better) return;
  search.best = candidate;
  search.bestSpelled = spelled;
}

bool Answer(const std::string& path, char* found, size_t size) {
  if (path.size() >= size) return false;
  std::memcpy(found, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool PlatFileFindAnyCase(const char* path, const char* spelling, char* found, size_t size) {
  if (path == nullptr || *path == '\0' || found == nullptr) return false;
  const PlatFileCalls& calls = CurrentFileCalls();
  if (calls.exists(calls.context, path)) return Answer(path, found, size);
  size_t nameStart = std::strlen(path);
  while (nameStart > 0 && !IsSeparator(path[nameStart - 1])) --nameStart;
  std::string folder(path, nameStart);
  CaseSearch search{path + nameStart, spelling != nullptr ? Extension(spelling) : nullptr, {}};
  if (*search.name == '\0' ||
      !calls.listFolder(calls.context, folder.c_str(), Consider, &search) || search.best.empty())
    return false;
  return Answer(folder + search.best, found, size);
}

