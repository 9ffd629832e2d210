// Win32 system calls under the file layer: CreateFileA with the caller's
// access, share, disposition and hint words; positional ReadFile/WriteFile
// through an OVERLAPPED offset; MoveFileA, and MoveFileExA with replace and
// write-through for the atomic replace; FindFirstFileA for a folder's names. Paths go to the system as given (the
// host has set the file functions to OEM).
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/sys_file.h"

namespace {

HANDLE Native(const PlatSysFile& file) { return reinterpret_cast<HANDLE>(file.native); }

OVERLAPPED At(int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return where;
}

}  // namespace

bool SysOpen(const char* path, uint32_t flags, PlatSysFile* file) {
  DWORD access = ((flags & kFileRead) ? GENERIC_READ : 0) | ((flags & kFileWrite) ? GENERIC_WRITE : 0);
  DWORD share = ((flags & kShareRead) ? FILE_SHARE_READ : 0) |
                ((flags & kShareWrite) ? FILE_SHARE_WRITE : 0);
  DWORD attributes = ((flags & kHiddenFile) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) |
                     ((flags & kRandomAccess) ? FILE_FLAG_RANDOM_ACCESS : 0) |
                     ((flags & kSequentialScan) ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
  if (access == 0) return false;
  HANDLE handle = CreateFileA(path, access, share, nullptr,
                              (flags & kCreateAlways) ? CREATE_ALWAYS : OPEN_EXISTING,
                              attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return false;
  }
  file->native = reinterpret_cast<intptr_t>(handle);
  file->id = PlatFileId{info.dwVolumeSerialNumber,
                       (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

void SysClose(const PlatSysFile& file) { CloseHandle(Native(file)); }

bool SysReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done) {
  OVERLAPPED where = At(offset);
  DWORD got = 0;
  bool ok = ReadFile(Native(file), buffer, size, &got, &where) || GetLastError() == ERROR_HANDLE_EOF;
  *done = ok ? got : 0;
  return ok;
}

bool SysWriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done) {
  OVERLAPPED where = At(offset);
  DWORD put = 0;
  bool ok = WriteFile(Native(file), buffer, size, &put, &where) && put > 0;
  *done = ok ? put : 0;
  return ok;
}

bool SysFlush(const PlatSysFile& file) { return FlushFileBuffers(Native(file)) != 0; }

bool SysLastErrorDiskFull() {
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

bool SysSize(const PlatSysFile& file, int64_t* size) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(Native(file), &value)) return false;
  *size = value.QuadPart;
  return true;
}

bool SysSetSize(const PlatSysFile& file, int64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  return size >= 0 && SetFilePointerEx(Native(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(Native(file));
}

bool SysDelete(const char* path) { return DeleteFileA(path) != 0; }

bool SysRename(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

bool SysReplace(const char* replacement, const char* target) {
  return MoveFileExA(replacement, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool SysExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool SysListFolder(const char* folder, void (*each)(void* eachContext, const char* name),
                   void* eachContext) {
  char pattern[MAX_PATH + 2];
  int length = std::snprintf(pattern, sizeof pattern, "%s*", folder);
  if (length < 0 || length >= static_cast<int>(sizeof pattern)) return false;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    each(eachContext, found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

bool SysIdOf(const char* path, PlatFileId* id) {
  // No access asked and every sharing allowed: this opens even a file that
  // another handle holds without sharing.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (ok) *id = PlatFileId{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return ok;
}
