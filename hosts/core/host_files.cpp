// The portable half of the host's file helpers: whole-file reads through the
// platform layer, and path pieces with either separator.
#include "hosts/core/host_files.h"

#include <cstring>
#include <strings.h>

#include "platform/platform.h"

bool ReadWholeFile(const std::string& oemPath, std::string* bytes) {
  bytes->clear();
  const PlatFile f = PlatFileOpen(oemPath.c_str(), kFileRead | kShareRead | kShareWrite);
  if (f == kNoFile) return false;
  char buffer[65536];
  uint32_t done = 0;
  bool ok = true;
  while ((ok = PlatFileRead(f, buffer, sizeof buffer, &done)) && done > 0) bytes->append(buffer, done);
  PlatFileClose(f);
  return ok;
}

std::string FolderOf(const std::string& oemPath) {
  const size_t cut = oemPath.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  if (cut == 0) return oemPath.substr(0, 1);
  return oemPath.substr(0, cut);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + PathSeparator() + name;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}
