// The current user's registry on POSIX: one REGEDIT4-style text file, at
// $TABULOR_REGISTRY if set, else $XDG_CONFIG_HOME/tabulor/registry.reg, else
// ~/.config/tabulor/registry.reg. A key holds a snapshot of its values; a key
// that did not exist is written at once (so it exists, as RegCreateKeyEx
// leaves it), and a key closed after changes merges exactly its changed
// values into the file as it then stands and writes it atomically (temporary
// file, fsync, rename). A missing or damaged file reads as missing values;
// a path that names no regular file (a folder, FIFO or device) reads so and
// is never written. A file that exists but cannot be read is never written
// either: what would be written is our key alone, and every other value in
// the file would be lost. The reads, writes, the sync and the rename of the
// file pass the fault seam, as the file calls do.
//
// Invariants of the registry file's writer (the crash tests cite them):
//  G1. A save writes the whole new text to a temporary file beside the
//      registry file (a temporary name with the process id, made exclusively,
//      never through a link, with the old file's owner and mode), syncs it,
//      and only then renames it over the registry file and syncs the folder:
//      under the file's name stands the old text or the complete new one,
//      never a part, even when a crash loses what was not synced, and at
//      most that one temporary file is left by a crash; the next save
//      removes it once its process is gone.
//  G2. A failed write, sync or rename removes the temporary file and leaves
//      the registry file as it was; so does a save whose file has an owner
//      or group the new file cannot be given.
//  G3. A key closed after changes merges exactly its changed values into the
//      file as it then stands, in one save; a key that did not exist is
//      saved at once, on its own, so each save is a complete text.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/platform.h"
#include "platform/posix/registry_text.h"
#include "platform/posix/system_path.h"

struct PlatRegKeyState {
  std::string file;
  std::string path;  // as written in the file: HKEY_CURRENT_USER\<subkey>
  RegKeyText values;
  std::vector<std::string> changed;  // names set or deleted since opening
};

namespace {

std::string RegistryFile() {
  if (const char* explicitPath = std::getenv("TABULOR_REGISTRY"); explicitPath && *explicitPath)
    return explicitPath;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/tabulor/registry.reg";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/tabulor/registry.reg";
  return std::string();
}

// Only a regular file is a registry file: a FIFO would hang the open or the
// reads, a device such as /dev/zero never ends, and neither may be replaced.
bool NotAFile(const std::string& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The document in the file (empty when there is no file or it is no regular
// file); false when the file is there but cannot be read whole.
bool Load(const std::string& file, RegDocument* document) {
  std::string text;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  bool ok = fd >= 0 || errno == ENOENT || errno == ENOTDIR;
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[8192];
    for (;;) {
      const FaultAction fault = PlatFaultCheck(kFaultRead);
      const ssize_t got = fault == FaultAction::kFail
                              ? -1
                              : read(fd, buffer, fault == FaultAction::kShort ? sizeof buffer / 2 : sizeof buffer);
      if (got < 0 && errno == EINTR && fault == FaultAction::kNone) continue;
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      text.append(buffer, static_cast<size_t>(got));
    }
  }
  if (fd >= 0) close(fd);
  *document = ParseRegistryText(text);
  return ok;
}

void MakeFolders(const std::string& file) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1))
    mkdir(file.substr(0, slash).c_str(), 0700);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const FaultAction fault = PlatFaultCheck(kFaultWrite);
    if (fault == FaultAction::kFail) return false;
    const size_t rest = text.size() - done;
    ssize_t put = write(fd, text.data() + done, fault == FaultAction::kShort ? rest / 2 : rest);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Removes the temporary files a killed save left beside file: those whose
// process is gone.
void RemoveLeftovers(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const std::string prefix = file.substr(slash == std::string::npos ? 0 : slash + 1) + ".~tab";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> gone;
  while (const dirent* entry = readdir(dir)) {
    uint32_t process = 0;
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
        PlatTemporaryOwner(entry->d_name, &process) && process != PlatProcessId() && PlatProcessGone(process))
      gone.push_back(folder + entry->d_name);
  }
  closedir(dir);
  for (const std::string& path : gone) unlink(path.c_str());
}

// A new temporary file beside file, made exclusively (never through a link)
// under the first free temporary name; -1 when none can be made.
int CreateTemporary(const std::string& file, std::string* temp) {
  for (int n = 0; n < 100; ++n) {
    char name[kSystemPathMax];
    if (!PlatTemporaryName(file.c_str(), "", n, name, sizeof name)) return -1;
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) *temp = name;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The old file stays until the new one is complete on disk, with the old
// one's owner and mode.
bool Save(const std::string& file, const RegDocument& document) {
  if (NotAFile(file)) return false;
  MakeFolders(file);
  RemoveLeftovers(file);
  std::string temp;
  const int fd = CreateTemporary(file, &temp);
  if (fd < 0) return false;
  const int access = KeepAccessOf(fd, file.c_str());
  bool ok = (access == kAccessKept || access == kAccessNoModel) && WriteAll(fd, FormatRegistryText(document)) &&
            PlatFaultCheck(kFaultFlush) == FaultAction::kNone && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || PlatFaultCheck(kFaultRename) != FaultAction::kNone || rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(file.c_str());
  return true;
}

void NoteChange(PlatRegKey key, const char* name) {
  for (const std::string& seen : key->changed)
    if (RegNamesEqual(seen, name)) return;
  key->changed.emplace_back(name);
}

}  // namespace

PlatRegKey PlatRegOpenKey(const char* subKey, bool* created) {
  if (created != nullptr) *created = false;
  std::string file = RegistryFile();
  if (subKey == nullptr || file.empty()) return nullptr;
  auto* key = new (std::nothrow) PlatRegKeyState;
  if (key == nullptr) return nullptr;
  key->file = file;
  key->path = std::string("HKEY_CURRENT_USER\\") + subKey;
  RegDocument document;
  if (!Load(file, &document)) {
    delete key;
    return nullptr;
  }
  if (RegKeyText* existing = FindRegKey(document, key->path)) {
    key->values = *existing;
  } else {
    key->values.path = key->path;
    document.keys.push_back(key->values);
    if (!Save(file, document)) {
      delete key;
      return nullptr;
    }
    if (created != nullptr) *created = true;
  }
  return key;
}

bool PlatRegQueryValue(PlatRegKey key, const char* name, uint32_t* type, void* data,
                       uint32_t* size) {
  if (key == nullptr || name == nullptr) return false;
  const RegValue* value = FindRegValue(key->values, name);
  if (value == nullptr) return false;
  if (type != nullptr) *type = value->type;
  uint32_t stored = static_cast<uint32_t>(value->bytes.size());
  if (data == nullptr) {
    if (size != nullptr) *size = stored;
    return size != nullptr;
  }
  if (size == nullptr) return false;
  bool fits = *size >= stored;
  *size = stored;
  if (fits) std::memcpy(data, value->bytes.data(), stored);
  return fits;
}

bool PlatRegSetValue(PlatRegKey key, const char* name, uint32_t type, const void* data,
                     uint32_t size) {
  if (key == nullptr || name == nullptr || (data == nullptr && size != 0)) return false;
  if (type != kRegSz && type != kRegDword) return false;
  if (type == kRegDword && size != 4) return false;
  RegValue fresh{name, type, std::string(static_cast<const char*>(data), size)};
  if (RegValue* value = FindRegValue(key->values, name)) *value = fresh;
  else key->values.values.push_back(fresh);
  NoteChange(key, name);
  return true;
}

bool PlatRegDeleteValue(PlatRegKey key, const char* name) {
  if (key == nullptr || name == nullptr) return false;
  auto& values = key->values.values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (RegNamesEqual(it->name, name)) {
      values.erase(it);
      NoteChange(key, name);
      return true;
    }
  }
  return false;
}

bool PlatRegCloseKey(PlatRegKey key) {
  if (key == nullptr) return true;
  bool stored = true;
  RegDocument document;
  if (!key->changed.empty() && !Load(key->file, &document)) {
    stored = false;
  } else if (!key->changed.empty()) {
    RegKeyText* target = FindRegKey(document, key->path);
    if (target == nullptr) {
      document.keys.push_back(RegKeyText{key->path, {}});
      target = &document.keys.back();
    }
    for (const std::string& name : key->changed) {
      const RegValue* ours = FindRegValue(key->values, name);
      RegValue* theirs = FindRegValue(*target, name);
      if (ours != nullptr && theirs != nullptr) *theirs = *ours;
      else if (ours != nullptr) target->values.push_back(*ours);
      else if (theirs != nullptr) target->values.erase(target->values.begin() + (theirs - target->values.data()));
    }
    stored = Save(key->file, document);
  }
  delete key;
  return stored;
}
