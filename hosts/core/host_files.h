// Files and folders as the host core needs them, with OEM paths: reading a
// whole file, listing a folder, the current and the temporary folder, and
// path pieces. One implementation per operating system for the folder
// calls; a failure answers false (or an empty text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FolderEntry {
  std::string name;  // OEM
  bool folder = false;
  uint64_t size = 0;
  uint64_t writeTime = 0;  // FILETIME: 100 ns since 1601
  uint32_t attributes = 0;
};

bool ListFolder(const std::string& oemFolder, std::vector<FolderEntry>* entries);
std::string CurrentFolder();
bool ChangeFolder(const std::string& oemFolder);
std::string TempFolder();
// This process's number, so that names made in one temporary folder by
// several processes at once never meet.
unsigned ProcessNumber();
char PathSeparator();

// Portable pieces.
bool ReadWholeFile(const std::string& oemPath, std::string* bytes);
std::string FolderOf(const std::string& oemPath);  // without the trailing separator
std::string JoinPath(const std::string& folder, const std::string& name);
bool EndsWithNoCase(const std::string& text, const char* suffix);
