// Folder calls of the Windows host; the host sets the file functions to the
// OEM code page at start, so names cross unchanged.
#include <windows.h>

#include "hosts/core/host_files.h"

bool ListFolder(const std::string& oemFolder, std::vector<FolderEntry>* entries) {
  entries->clear();
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(JoinPath(oemFolder, "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = data.cFileName;
    if (name == ".") continue;
    FolderEntry e;
    e.name = name;
    e.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    e.writeTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                  data.ftLastWriteTime.dwLowDateTime;
    e.attributes = data.dwFileAttributes;
    entries->push_back(e);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return true;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string(".");
}

bool ChangeFolder(const std::string& oemFolder) {
  return SetCurrentDirectoryA(oemFolder.c_str()) != 0;
}

unsigned ProcessNumber() { return static_cast<unsigned>(GetCurrentProcessId()); }

std::string TempFolder() {
  char buffer[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  std::string t = n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string(".");
  while (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
  return t;
}

char PathSeparator() { return '\\'; }
