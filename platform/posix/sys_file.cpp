// POSIX system calls under the file layer: open with Win32-like access and
// share rules (a created file never through a link), positional read and
// write, flush, size, delete, rename without overwrite, replace, the flush of
// a folder's names, a replacement given its model's owner and mode, and the
// names of a folder.
//
// Share modes are emulated with open-file-description locks on four marker
// bytes far beyond any real data: every handle holds a shared lock on "I can
// read", "I can write", "I deny reading", "I deny writing" as they apply, and
// an open first tests whether a conflicting marker is held by another handle
// (in this or another process). Locks vanish when the descriptor closes.
// Only our own opens take part; delete and rename ignore share modes.
//
// Byte-range locks are open-file-description locks too: they belong to the
// handle (two handles of one process keep each other out, as on Windows) and
// meet the classic fcntl locks other programs take. A kernel without them
// gets classic locks.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/system_path.h"
#include "platform/sys_file.h"

namespace {

constexpr off_t kMarkRead = 0x7FFFFFFFFFFF0000;
constexpr off_t kMarkWrite = kMarkRead + 1;
constexpr off_t kMarkDenyRead = kMarkRead + 2;
constexpr off_t kMarkDenyWrite = kMarkRead + 3;

struct flock MarkerLock(short type, off_t marker) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = marker;
  lock.l_len = 1;
  return lock;
}

// True when another open file description holds a shared lock on the marker.
bool MarkerHeld(int fd, off_t marker) {
  struct flock probe = MarkerLock(F_WRLCK, marker);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;  // no lock support here
  return probe.l_type != F_UNLCK;
}

void HoldMarker(int fd, off_t marker) {
  struct flock hold = MarkerLock(F_RDLCK, marker);
  fcntl(fd, F_OFD_SETLK, &hold);  // without lock support the emulation is off
}

// The Win32 rule: a new handle's access must be shared by every open handle,
// and every open handle's access must be shared by the new one.
bool ShareAllows(int fd, uint32_t flags) {
  if ((flags & kFileRead) && MarkerHeld(fd, kMarkDenyRead)) return false;
  if ((flags & kFileWrite) && MarkerHeld(fd, kMarkDenyWrite)) return false;
  if (!(flags & kShareRead) && MarkerHeld(fd, kMarkRead)) return false;
  if (!(flags & kShareWrite) && MarkerHeld(fd, kMarkWrite)) return false;
  return true;
}

void HoldMarkers(int fd, uint32_t flags) {
  if (flags & kFileRead) HoldMarker(fd, kMarkRead);
  if (flags & kFileWrite) HoldMarker(fd, kMarkWrite);
  if (!(flags & kShareRead)) HoldMarker(fd, kMarkDenyRead);
  if (!(flags & kShareWrite)) HoldMarker(fd, kMarkDenyWrite);
}

int Descriptor(const PlatSysFile& file) { return static_cast<int>(file.native); }

}  // namespace

int SysOpen(const char* path, uint32_t flags, PlatSysFile* file) {
  char name[kSystemPathMax];
  if (!SystemPath(path, name)) return kSysOpenFailed;
  if (!(flags & (kFileRead | kFileWrite))) return kSysOpenFailed;
  // Truncation waits until the share check has passed. A write-only handle
  // is opened for reading too where allowed, because holding its share
  // markers takes a read lock; the file layer refuses it reads all the same.
  // A file made here never follows a link under its name; a new one (a
  // temporary file) is made for its owner alone until it is given the mode
  // of the file it replaces (SysKeepAccess).
  const bool createNew = (flags & kSysCreateNew) != 0;
  int create = createNew ? O_CREAT | O_EXCL | O_NOFOLLOW : (flags & kCreateAlways) ? O_CREAT | O_NOFOLLOW : 0;
  const mode_t mode = createNew ? 0600 : 0666;
  int access = (flags & kFileWrite) ? O_RDWR : O_RDONLY;
  // O_NONBLOCK so that a FIFO without a writer cannot hang the open; every
  // read and write here is at an offset, which pipes and sockets lack, so
  // they are refused like folders.
  int fd = open(name, access | O_CLOEXEC | O_NONBLOCK | create, mode);
  if (fd < 0 && errno == EACCES && !(flags & kFileRead))
    fd = open(name, O_WRONLY | O_CLOEXEC | O_NONBLOCK | create, mode);
  if (fd < 0) {
    if (createNew && errno == EEXIST) return kSysNameTaken;
    if (errno == EACCES || errno == EROFS || errno == EPERM) PlatNoteOpenRefusal(kRefusedDenied);
    return kSysOpenFailed;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) ||
      S_ISSOCK(info.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return kSysOpenFailed;
  }
  if (!ShareAllows(fd, flags)) {
    PlatNoteOpenRefusal(kRefusedInUse);
    close(fd);
    return kSysOpenFailed;
  }
  if ((flags & kCreateAlways) && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    close(fd);
    return kSysOpenFailed;
  }
  HoldMarkers(fd, flags);
  if (flags & kSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & kRandomAccess) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  file->native = fd;
  file->id = PlatFileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return kSysOpened;
}

void SysClose(const PlatSysFile& file) { close(Descriptor(file)); }

bool SysReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done) {
  ssize_t got;
  do {
    got = pread(Descriptor(file), buffer, size, offset);
  } while (got < 0 && errno == EINTR);
  *done = got > 0 ? static_cast<uint32_t>(got) : 0;
  return got >= 0;
}

bool SysWriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done) {
  ssize_t put;
  do {
    put = pwrite(Descriptor(file), buffer, size, offset);
  } while (put < 0 && errno == EINTR);
  *done = put > 0 ? static_cast<uint32_t>(put) : 0;
  return put > 0;
}

bool SysFlush(const PlatSysFile& file) { return fsync(Descriptor(file)) == 0; }

bool SysLastErrorDiskFull() { return errno == ENOSPC || errno == EDQUOT; }

bool SysSize(const PlatSysFile& file, int64_t* size) {
  struct stat info {};
  if (fstat(Descriptor(file), &info) != 0) return false;
  *size = info.st_size;
  return true;
}

bool SysChanged(const PlatSysFile& file, uint64_t* time) {
  struct stat info {};
  if (fstat(Descriptor(file), &info) != 0) return false;
  *time = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
  return true;
}

bool SysSetSize(const PlatSysFile& file, int64_t size) {
  return size >= 0 && ftruncate(Descriptor(file), static_cast<off_t>(size)) == 0;
}

bool SysDelete(const char* path) {
  char name[kSystemPathMax];
  return SystemPath(path, name) && unlink(name) == 0;
}

bool SysRename(const char* from, const char* to) {
  char source[kSystemPathMax], target[kSystemPathMax];
  if (!SystemPath(from, source) || !SystemPath(to, target)) return false;
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: check, then rename.
  struct stat info {};
  if (lstat(target, &info) == 0) return false;
  return rename(source, target) == 0;
}

bool SysReplace(const char* replacement, const char* target) {
  char source[kSystemPathMax], destination[kSystemPathMax];
  return SystemPath(replacement, source) && SystemPath(target, destination) && rename(source, destination) == 0;
}

bool SysFlushFolder(const char* path) {
  char name[kSystemPathMax];
  return SystemPath(path, name) && SyncFolderOf(name);
}

bool SyncFolderOf(const char* utf8Path) {
  char folder[kSystemPathMax];
  std::snprintf(folder, sizeof folder, "%s", utf8Path);
  char* slash = std::strrchr(folder, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else {
    slash[slash == folder ? 1 : 0] = '\0';
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

int SysKeepAccess(const PlatSysFile& file, const char* model) {
  char name[kSystemPathMax];
  if (!SystemPath(model, name)) return kAccessFailed;
  return KeepAccessOf(Descriptor(file), name);
}

int KeepAccessOf(int fd, const char* utf8Model) {
  struct stat old {}, own {};
  if (stat(utf8Model, &old) != 0) {
    if (errno != ENOENT) return kAccessFailed;
    // A first file: the mode any new file of this process gets.
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0 ? kAccessNoModel : kAccessFailed;
  }
  if (fstat(fd, &own) != 0) return kAccessFailed;
  if ((own.st_uid != old.st_uid || own.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
    return errno == EPERM ? kAccessRefused : kAccessFailed;
  return fchmod(fd, old.st_mode & 0777) == 0 ? kAccessKept : kAccessFailed;
}

bool SysExists(const char* path) {
  char name[kSystemPathMax];
  struct stat info {};
  return SystemPath(path, name) && stat(name, &info) == 0;
}

bool SysListFolder(const char* folder, void (*each)(void* eachContext, const char* name),
                   void* eachContext) {
  char name[kSystemPathMax];
  if (*folder == '\0') std::strcpy(name, ".");
  else if (!SystemPath(folder, name)) return false;
  DIR* dir = opendir(name);
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    char oem[kSystemPathMax];
    if (PlatNameFromSystem(entry->d_name, oem, sizeof oem)) each(eachContext, oem);
  }
  closedir(dir);
  return true;
}

bool SysIdOf(const char* path, PlatFileId* id) {
  char name[kSystemPathMax];
  struct stat info {};
  if (!SystemPath(path, name) || stat(name, &info) != 0) return false;
  *id = PlatFileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

namespace {

bool SetRangeLock(const PlatSysFile& file, short type, uint64_t offset, uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  if (fcntl(Descriptor(file), F_OFD_SETLK, &lock) == 0) return true;
  if (errno != EINVAL) return false;
  lock.l_pid = 0;
  return fcntl(Descriptor(file), F_SETLK, &lock) == 0;
}

}  // namespace

bool SysLock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive) {
  if (SetRangeLock(file, exclusive ? F_WRLCK : F_RDLCK, offset, length)) return true;
  // A file system without locks has no lock of another program to meet.
  return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
}

bool SysUnlock(const PlatSysFile& file, uint64_t offset, uint64_t length) {
  return SetRangeLock(file, F_UNLCK, offset, length);
}
