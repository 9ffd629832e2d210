// Win32 system calls under the file layer: CreateFileA with the caller's
// access, share, disposition and hint words (CREATE_NEW for a new file);
// positional ReadFile/WriteFile through an OVERLAPPED offset; MoveFileExA
// with write-through for the rename, and with replace and write-through for
// the atomic replace, so a folder needs no flush of its own; FindFirstFileA
// for a folder's names; LockFileEx and UnlockFileEx for byte-range locks.
// Paths go to the system as given (the host has set the file functions to
// OEM).
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/sys_file.h"

namespace {

HANDLE Native(const PlatSysFile& file) { return reinterpret_cast<HANDLE>(file.native); }

// Splits the offset into the two 32-bit halves Win32 expects: 0x100000010 becomes Offset 0x10 and
// OffsetHigh 1. Each read and write carries its own position this way, so none depends on where
// the file pointer stands.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return where;
}

}  // namespace

int SysOpen(const char* path, uint32_t flags, PlatSysFile* file) {
  DWORD access = ((flags & kFileRead) ? GENERIC_READ : 0) | ((flags & kFileWrite) ? GENERIC_WRITE : 0);
  DWORD share = ((flags & kShareRead) ? FILE_SHARE_READ : 0) |
                ((flags & kShareWrite) ? FILE_SHARE_WRITE : 0);
  DWORD attributes = ((flags & kHiddenFile) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) |
                     ((flags & kRandomAccess) ? FILE_FLAG_RANDOM_ACCESS : 0) |
                     ((flags & kSequentialScan) ? FILE_FLAG_SEQUENTIAL_SCAN : 0);
  if (access == 0) return kSysOpenFailed;
  const DWORD disposition = (flags & kSysCreateNew) ? CREATE_NEW : (flags & kCreateAlways) ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE handle = CreateFileA(path, access, share, nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A folder under the name answers "access denied" rather than "exists".
    const DWORD error = GetLastError();
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                       (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES);
    if ((flags & kSysCreateNew) && taken) return kSysNameTaken;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) PlatNoteOpenRefusal(kRefusedInUse);
    else if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) PlatNoteOpenRefusal(kRefusedDenied);
    return kSysOpenFailed;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    CloseHandle(handle);
    return kSysOpenFailed;
  }
  file->native = reinterpret_cast<intptr_t>(handle);
  file->id = PlatFileId{info.dwVolumeSerialNumber,
                       (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return kSysOpened;
}

void SysClose(const PlatSysFile& file) { CloseHandle(Native(file)); }

bool SysReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done) {
  OVERLAPPED where = At(offset);
  DWORD got = 0;
  // Reading at or past the end with an OVERLAPPED offset fails with ERROR_HANDLE_EOF; that counts
  // as a successful read of 0 bytes. A read that crosses the end succeeds with done below size.
  bool ok = ReadFile(Native(file), buffer, size, &got, &where) || GetLastError() == ERROR_HANDLE_EOF;
  *done = ok ? got : 0;
  return ok;
}

bool SysWriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done) {
  OVERLAPPED where = At(offset);
  DWORD put = 0;
  // A write that stores nothing answers false, which includes a call with size 0. A true answer
  // can still come with done below size, so callers compare the two.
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

bool SysChanged(const PlatSysFile& file, uint64_t* time) {
  FILETIME written{};
  if (!GetFileTime(Native(file), nullptr, nullptr, &written)) return false;
  *time = (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  return true;
}

bool SysSetSize(const PlatSysFile& file, int64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer must be moved first.
  // Moving it does not disturb SysReadAt and SysWriteAt, which pass their own offsets.
  return size >= 0 && SetFilePointerEx(Native(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(Native(file));
}

bool SysDelete(const char* path) { return DeleteFileA(path) != 0; }

bool SysRename(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) != 0; }

// Copying is not allowed by the flags, so a target on another volume makes the call fail instead
// of turning it into a copy and delete.
bool SysReplace(const char* replacement, const char* target) {
  return MoveFileExA(replacement, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The moves write through; a removal needs nothing durable.
bool SysFlushFolder(const char*) { return true; }

// A file made in the folder takes the folder's inherited permissions, as the
// file it replaces did.
int SysKeepAccess(const PlatSysFile&, const char* model) {
  return GetFileAttributesA(model) != INVALID_FILE_ATTRIBUTES ? kAccessKept : kAccessNoModel;
}

// Folders have attributes too, so a folder's path also answers true.
bool SysExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The folder must end in its separator, because the star is appended directly: "data\" searches
// "data\*", while "data" would match names beginning with data. Subfolders are reported as well,
// with "." and ".." where the system lists them.
bool SysListFolder(const char* folder, void (*each)(void* eachContext, const char* name),
                   void* eachContext) {
  char pattern[MAX_PATH + 2];
  int length = std::snprintf(pattern, sizeof pattern, "%s*", folder);
  // snprintf returns the length it needed, so a pattern that was cut short is refused here and not
  // searched.
  if (length < 0 || length >= static_cast<int>(sizeof pattern)) return false;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern, &found);
  // No matching name means an empty folder, which is a success without callbacks; other errors,
  // such as a missing path, answer false.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // The name lies in found, which the next FindNextFileA overwrites, so a callback that wants to
    // keep it must copy it.
    each(eachContext, found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

// Backup semantics let the call open folders too. *id stays untouched when the answer is false.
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

bool SysLock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive) {
  OVERLAPPED where = At(static_cast<int64_t>(offset));
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(Native(file), flags, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &where))
    return true;
  // A file system without locks has no lock of another program to meet.
  const DWORD error = GetLastError();
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

bool SysUnlock(const PlatSysFile& file, uint64_t offset, uint64_t length) {
  OVERLAPPED where = At(static_cast<int64_t>(offset));
  return UnlockFileEx(Native(file), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &where) != 0;
}
