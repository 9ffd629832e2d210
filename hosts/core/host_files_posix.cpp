// Folder calls of the POSIX host: names cross in OEM and are converted to
// and from the file system's bytes as the platform converts every path.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "hosts/core/host_files.h"
#include "platform/platform.h"
#include "shell/host_api.h"

namespace {

// Names cross as the platform spells them: a character the OEM page lacks
// escaped, so that every name opens by its bytes.
std::string Native(const std::string& oem) {
  char name[4096];
  return PlatNameToSystem(oem.c_str(), name, sizeof name) ? name : "";
}
std::string Oem(const std::string& native) {
  char name[4096];
  return PlatNameFromSystem(native.c_str(), name, sizeof name) ? name : "";
}

}  // namespace

bool ListFolder(const std::string& oemFolder, std::vector<FolderEntry>* entries) {
  entries->clear();
  const std::string folder = Native(oemFolder);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == ".") continue;
    struct stat st {};
    if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
    FolderEntry entry;
    entry.name = Oem(name);
    if (entry.name.empty()) continue;  // too long for any OEM path
    entry.folder = S_ISDIR(st.st_mode);
    entry.size = entry.folder ? 0 : static_cast<uint64_t>(st.st_size);
    entry.writeTime = (static_cast<uint64_t>(st.st_mtime) + 11644473600ULL) * 10000000ULL;
    entry.attributes = entry.folder ? kFileAttributeDirectory : kFileAttributeArchive;
    if (name[0] == '.' && name != "..") entry.attributes |= kFileAttributeHidden;
    entries->push_back(entry);
  }
  closedir(dir);
  return true;
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? Oem(buffer) : std::string(".");
}

bool ChangeFolder(const std::string& oemFolder) { return chdir(Native(oemFolder).c_str()) == 0; }

unsigned ProcessNumber() { return static_cast<unsigned>(getpid()); }

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return Oem(t && *t ? t : "/tmp");
}

char PathSeparator() { return '/'; }
