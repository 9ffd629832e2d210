// The external editor on a UTF-8 copy of a text file in a code page, and the
// external viewer on a byte-for-byte copy of a file (see editor_bridge.h).
// Invariants:
//  1. The OEM file is only ever replaced whole (written beside it, then put
//     in its place), and only with a text the user saved changed.
//  2. The UTF-8 copy is removed only when its text is in the OEM file, was
//     discarded by the user, or never changed.
#include "hosts/terminal/editor_bridge.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "hosts/core/page_text.h"

namespace {

struct Bytes {
  uint8_t* data;
  size_t size;
};

void Release(PlatHeap heap, Bytes* bytes) {
  if (bytes->data != nullptr) PlatHeapFree(heap, bytes->data);
  *bytes = Bytes{};
}

bool ReadOemFile(PlatHeap heap, const char* oemPath, Bytes* out) {
  *out = Bytes{};
  const PlatFile file = PlatFileOpen(oemPath, kFileRead | kShareRead | kShareWrite);
  if (file == kNoFile) return false;
  int64_t size = 0;
  bool ok = PlatFileSize(file, &size) && size >= 0 && size < (int64_t{1} << 30);
  if (ok) {
    out->data = static_cast<uint8_t*>(PlatHeapAlloc(heap, static_cast<size_t>(size) + 1));
    out->size = static_cast<size_t>(size);
    uint32_t done = 0;
    ok = out->data != nullptr &&
         (size == 0 || (PlatFileRead(file, out->data, static_cast<uint32_t>(size), &done) &&
                        done == size));
  }
  PlatFileClose(file);
  if (!ok) Release(heap, out);
  return ok;
}

// Writes the OEM text beside the file (a new temporary file, never through a
// link, with the file's owner and mode), then puts it in the file's place.
bool WriteOemFile(const char* oemPath, const uint8_t* data, size_t size) {
  char temporary[kHostPathMax + 32];
  PlatFile file = kNoFile;
  bool taken = true;
  for (int n = 0; file == kNoFile && taken && n < 100; ++n) {
    if (!PlatTemporaryName(oemPath, "e", n, temporary, sizeof temporary)) return false;
    file = PlatFileCreateNew(temporary, kFileWrite, &taken);
  }
  if (file == kNoFile) return false;
  const int access = PlatFileKeepAccess(file, oemPath);
  uint32_t done = 0;
  bool ok = (access == kAccessKept || access == kAccessNoModel) &&
            (size == 0 || (PlatFileWrite(file, data, static_cast<uint32_t>(size), &done) && done == size));
  ok = PlatFileFlush(file) && ok;
  PlatFileClose(file);
  if (ok) ok = PlatFileReplace(temporary, oemPath);
  if (!ok) PlatFileDelete(temporary);
  return ok;
}

bool WriteNativeFile(const char* path, const char* data, size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  return close(fd) == 0 && written == size;
}

bool ReadNativeFile(PlatHeap heap, const char* path, Bytes* out) {
  *out = Bytes{};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && info.st_size < (off_t{1} << 30);
  if (ok) {
    out->data = static_cast<uint8_t*>(PlatHeapAlloc(heap, static_cast<size_t>(info.st_size) + 1));
    ok = out->data != nullptr;
  }
  while (ok && out->size < static_cast<size_t>(info.st_size)) {
    const ssize_t n = read(fd, out->data + out->size, static_cast<size_t>(info.st_size) - out->size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank meanwhile: take what is there
    out->size += static_cast<size_t>(n);
  }
  close(fd);
  if (!ok) Release(heap, out);
  return ok;
}

// A file name for the copy made from the editor's title, so that the editor
// shows what is being edited; suffix ends it (".txt" for a text).
void NameFromTitle(const char* oemTitle, const char* suffix, char* out, size_t capacity) {
  char utf8[256];
  const size_t titleLength = oemTitle != nullptr ? std::strlen(oemTitle) : 0;
  size_t length = PageToUtf8Text(0, reinterpret_cast<const uint8_t*>(oemTitle != nullptr ? oemTitle : ""),
                                titleLength < 64 ? titleLength : 64, utf8, sizeof utf8 - 1);
  if (length > sizeof utf8 - 1) length = 0;
  utf8[length] = 0;
  for (char* c = utf8; *c != 0; ++c) {
    if (*c == '/' || (static_cast<unsigned char>(*c) < 0x20)) *c = '_';
  }
  std::snprintf(out, capacity, "%s%s", length > 0 && utf8[0] != '.' ? utf8 : "text", suffix);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  while (*path != 0) {
    const char* end = std::strchr(path, ':');
    const size_t length = end != nullptr ? static_cast<size_t>(end - path) : std::strlen(path);
    char candidate[1024];
    std::snprintf(candidate, sizeof candidate, "%.*s/%s", static_cast<int>(length), path,
                  program);
    if (length > 0 && access(candidate, X_OK) == 0) return true;
    path += length + (end != nullptr ? 1 : 0);
  }
  return false;
}

// Runs `command "path"` through the shell; answers its exit status, or -1
// when it could not run or was killed.
int RunCommand(const char* command, const char* path) {
  char script[1200];
  std::snprintf(script, sizeof script, "%s \"$1\"", command);
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);   // Ctrl+C in the editor is the editor's
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    execl("/bin/sh", "sh", "-c", script, "sh", path, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t waited = -1;
  while (child > 0 && (waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (waited != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Waits for the user to read a message.
void Pause(EditorBridge* bridge) {
  std::fputs("Press Enter to go back. ", bridge->promptOut);
  std::fflush(bridge->promptOut);
  char line[64];
  if (std::fgets(line, sizeof line, bridge->promptIn) == nullptr) std::fputc('\n', bridge->promptOut);
}

enum LostChoice { kChooseEditAgain, kChooseStore, kChooseDiscard };

LostChoice AskAboutLostCharacters(EditorBridge* bridge, const Bytes& utf8,
                                  const Utf8ToPageResult& converted, int codePage) {
  int line = 1;
  for (size_t i = 0; i < converted.firstBad; ++i) line += utf8.data[i] == '\n';
  for (;;) {
    std::fprintf(bridge->promptOut,
                 "\ntabulor: %zu character(s) of the edited text are not in code page %d\n"
                 "(the first on line %d).\n"
                 "[E]dit again, [S]tore them as '?', or [D]iscard the changes? ",
                 converted.unconvertible, codePage != 0 ? codePage : PlatOemCodePage(), line);
    std::fflush(bridge->promptOut);
    char answer[64];
    if (std::fgets(answer, sizeof answer, bridge->promptIn) == nullptr) return kChooseDiscard;
    switch (answer[0]) {
      case 'e': case 'E': return kChooseEditAgain;
      case 's': case 'S': return kChooseStore;
      case 'd': case 'D': return kChooseDiscard;
      default: break;
    }
  }
}

constexpr char kEditFolder[] = "tabulor-edit-";
constexpr char kKeptFolder[] = "tabulor-kept-";

const char* TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp ? tmp : "/tmp";
}

// A copy that is kept for the user goes to a folder of a name the removal
// of leftovers never takes; answers its path there (the old one when the
// folder cannot be renamed).
std::string KeepCopyFolder(const char* copyPath) {
  const std::string copy = copyPath;
  const size_t slash = copy.rfind('/');
  const size_t name = copy.rfind(kEditFolder, slash);
  if (slash == std::string::npos || name == std::string::npos) return copy;
  std::string kept = copy.substr(0, name) + kKeptFolder + "XXXXXX";
  if (mkdtemp(kept.data()) == nullptr) return copy;
  const std::string keptCopy = kept + copy.substr(slash);
  if (rename(copyPath, keptCopy.c_str()) != 0) {
    rmdir(kept.c_str());
    return copy;
  }
  rmdir(copy.substr(0, slash).c_str());
  return keptCopy;
}

enum Outcome { kUnchanged, kStored, kEditAgain, kKept };

// Takes the copy back after the editor ended well: stores it in the OEM file
// when its text differs from the original OEM text (asking first about
// characters the code page lacks). A byte-order mark is not text.
Outcome TakeBack(EditorBridge* bridge, const char* oemPath, const char* copyPath,
                 const Bytes& originalOem, int codePage) {
  Bytes edited;
  if (!ReadNativeFile(bridge->heap, copyPath, &edited)) return kUnchanged;  // removed by the user
  Outcome outcome = kKept;  // when there is no memory to convert it in
  uint8_t* oem = static_cast<uint8_t*>(PlatHeapAlloc(bridge->heap, edited.size + 1));
  if (oem != nullptr) {
    const size_t bom =
        edited.size >= 3 && std::memcmp(edited.data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const Utf8ToPageResult converted = Utf8ToPageText(
        codePage, reinterpret_cast<const char*>(edited.data) + bom, edited.size - bom, oem, edited.size);
    const bool same = converted.unconvertible == 0 && converted.length == originalOem.size &&
                      std::memcmp(oem, originalOem.data, originalOem.size) == 0;
    const LostChoice choice = converted.unconvertible == 0
                                  ? kChooseStore
                                  : AskAboutLostCharacters(bridge, edited, converted, codePage);
    if (same || choice == kChooseDiscard) {
      outcome = kUnchanged;
    } else if (choice == kChooseEditAgain) {
      outcome = kEditAgain;
    } else {
      outcome = WriteOemFile(oemPath, oem, converted.length) ? kStored : kKept;
    }
    PlatHeapFree(bridge->heap, oem);
  }
  Release(bridge->heap, &edited);
  if (outcome == kKept) {
    const std::string kept = KeepCopyFolder(copyPath);
    std::fprintf(bridge->promptOut,
                 "\ntabulor: the edited text could not be stored; it is kept in %s\n", kept.c_str());
    Pause(bridge);
  }
  return outcome;
}

// Runs the editor on the prepared copy until the user settles; answers a
// HostEditorResult and whether the copy must be kept.
int EditCopy(EditorBridge* bridge, const char* command, const char* oemPath,
             const char* copyPath, const Bytes& originalOem, int codePage, bool* keepCopy) {
  SuspendScreen(bridge->screen);
  int result = kEditorNotSaved;
  for (;;) {
    const int status = RunCommand(command, copyPath);
    if (status == 127 || status < 0) {
      std::fprintf(bridge->promptOut,
                   "\ntabulor: the editor '%s' could not be run. "
                   "Set VISUAL or EDITOR to the editor you use.\n", command);
      Pause(bridge);
      result = kEditorOpenError;
      break;
    }
    // Any other failing exit status: the editor was left without saving (as
    // vi's :cq does).
    const Outcome outcome =
        status == 0 ? TakeBack(bridge, oemPath, copyPath, originalOem, codePage) : kUnchanged;
    if (outcome == kEditAgain) continue;
    if (outcome == kStored) result = kEditorSaved;
    *keepCopy = outcome == kKept;
    break;
  }
  ResumeScreen(bridge->screen);
  return result;
}

// A new private folder for a copy (the leftovers of processes that are gone
// removed first); false when none can be made.
bool MakeCopyFolder(char* folder, size_t capacity) {
  RemoveEditorLeftovers();
  std::snprintf(folder, capacity, "%s/%s%u-XXXXXX", TemporaryRoot(), kEditFolder,
                static_cast<unsigned>(PlatProcessId()));
  return mkdtemp(folder) != nullptr;
}

// The first of the commands named by the variables, else of the programs on
// PATH; false when there is none.
bool ChooseCommand(std::initializer_list<const char*> variables, std::initializer_list<const char*> programs,
                   char* out, size_t capacity) {
  for (const char* variable : variables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) {
      std::snprintf(out, capacity, "%s", value);
      return true;
    }
  }
  for (const char* program : programs) {
    if (OnPath(program)) {
      std::snprintf(out, capacity, "%s", program);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ChooseEditor(char* out, size_t capacity) {
  return ChooseCommand({"VISUAL", "EDITOR"}, {"sensible-editor", "editor", "vi"}, out, capacity);
}

bool ChooseViewer(char* out, size_t capacity) {
  return ChooseCommand({"PAGER"}, {"sensible-pager", "less", "more"}, out, capacity);
}

bool RunExternalViewer(EditorBridge* bridge, const char* oemPath, const char* oemTitle) {
  char command[1024];
  const bool chosen = ChooseViewer(command, sizeof command);
  Bytes bytes;
  char folder[512];
  bool shown = false;
  if (chosen && ReadOemFile(bridge->heap, oemPath, &bytes) && MakeCopyFolder(folder, sizeof folder)) {
    char name[300];
    NameFromTitle(oemTitle, "", name, sizeof name);
    char copyPath[900];
    std::snprintf(copyPath, sizeof copyPath, "%s/%s", folder, name);
    if (WriteNativeFile(copyPath, reinterpret_cast<const char*>(bytes.data), bytes.size)) {
      SuspendScreen(bridge->screen);
      const int status = RunCommand(command, copyPath);
      shown = status >= 0 && status != 127;
      if (!shown) {
        std::fprintf(bridge->promptOut,
                     "\ntabulor: the viewer '%s' could not be run. Set PAGER to the viewer you use.\n", command);
        Pause(bridge);
      }
      ResumeScreen(bridge->screen);
    }
    unlink(copyPath);
    rmdir(folder);
  } else if (!chosen) {
    SuspendScreen(bridge->screen);
    std::fputs("\ntabulor: no viewer found. Set PAGER to the viewer you use.\n", bridge->promptOut);
    Pause(bridge);
    ResumeScreen(bridge->screen);
  }
  Release(bridge->heap, &bytes);
  return shown;
}

int RunExternalEditor(EditorBridge* bridge, const char* oemPath, const char* oemTitle, int codePage) {
  char command[1024];
  if (!ChooseEditor(command, sizeof command)) {
    SuspendScreen(bridge->screen);
    std::fputs("\ntabulor: no editor found. Set VISUAL or EDITOR to the editor you use.\n",
               bridge->promptOut);
    Pause(bridge);
    ResumeScreen(bridge->screen);
    return kEditorOpenError;
  }
  Bytes oem;
  if (!ReadOemFile(bridge->heap, oemPath, &oem)) return kEditorOpenError;
  Bytes utf8{static_cast<uint8_t*>(PlatHeapAlloc(bridge->heap, oem.size * 3 + 1)), 0};
  char folder[512];
  int result = kEditorOpenError;
  if (utf8.data != nullptr && MakeCopyFolder(folder, sizeof folder)) {
    utf8.size = PageToUtf8Text(codePage, oem.data, oem.size, reinterpret_cast<char*>(utf8.data), oem.size * 3);
    char name[300];
    NameFromTitle(oemTitle, ".txt", name, sizeof name);
    char copyPath[900];
    std::snprintf(copyPath, sizeof copyPath, "%s/%s", folder, name);
    bool keepCopy = false;
    if (WriteNativeFile(copyPath, reinterpret_cast<const char*>(utf8.data), utf8.size)) {
      result = EditCopy(bridge, command, oemPath, copyPath, oem, codePage, &keepCopy);
    }
    if (!keepCopy) {
      unlink(copyPath);
      rmdir(folder);
    }
  }
  Release(bridge->heap, &utf8);
  Release(bridge->heap, &oem);
  return result;
}

void RemoveEditorLeftovers() {
  const std::string root = TemporaryRoot();
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> gone;
  const size_t markLength = sizeof kEditFolder - 1;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    if (std::strncmp(entry->d_name, kEditFolder, markLength) != 0) continue;
    const unsigned long process = std::strtoul(entry->d_name + markLength, &end, 10);
    if (end == entry->d_name + markLength || *end != '-' || process > UINT32_MAX) continue;
    if (process != PlatProcessId() && PlatProcessGone(static_cast<uint32_t>(process)))
      gone.push_back(root + "/" + entry->d_name);
  }
  closedir(dir);
  for (const std::string& folder : gone) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
    if (DIR* inside = opendir(folder.c_str())) {
      std::vector<std::string> files;
      while (const dirent* entry = readdir(inside))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          files.push_back(folder + "/" + entry->d_name);
      closedir(inside);
      for (const std::string& file : files) unlink(file.c_str());
    }
    rmdir(folder.c_str());
  }
}
