// Files above the system calls (the installed table of calls, sys_file.h):
// the handle table, the fault seam and a per-handle read-ahead window.
// Unknown handles and null buffers are answered with false; results are byte
// for byte what unbuffered calls would give, as long as no other program
// changes the file (PlatFileRefresh then drops what was read ahead).
//
// The window: small reads are served from a block read ahead from the file.
// A miss that continues where the window ended doubles the next fill (up to
// kMaxFill), any other miss falls back to the base fill, so sequential passes
// cost one system call per large block and random reads stay cheap. The open
// hints only choose the base fill: the table file is opened for random access
// and still read from end to end by exports and pack. Reads of
// kBypassSize or more, and every read of a file opened with kOwnBlocks, go
// straight to the system. Every write through any
// handle of the same file is copied into the windows it overlaps, so reads
// after writes see the new bytes. Positions are kept here; the system calls
// are positional, so a seek is free.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fault_seam.h"
#include "platform/platform.h"
#include "platform/sys_file.h"

namespace {

// What the last write or flush that failed or came up short said (PlatDiskFull).
bool diskFull = false;

constexpr uint32_t kRandomFill = 1024;
constexpr uint32_t kBaseFill = 16 * 1024;
constexpr uint32_t kSequentialFill = 64 * 1024;
constexpr uint32_t kMaxFill = 1024 * 1024;
constexpr uint32_t kBypassSize = 64 * 1024;

struct ReadWindow {
  unsigned char* bytes;
  uint32_t capacity;
  uint32_t length;  // valid bytes from start
  int64_t start;
  uint32_t baseFill;
  uint32_t nextFill;
};

struct OpenFile {
  PlatFileCalls calls;  // the calls it was opened with
  PlatSysFile sys;
  uint32_t access;  // kFileRead and kFileWrite as opened
  bool ownBlocks;   // opened with kOwnBlocks: no read-ahead window
  int64_t position;
  ReadWindow window;
};

// Slot i holds the file of handle i + 1, so that neither 0 (a zero-filled
// record) nor kNoFile ever names an open file.
std::vector<OpenFile*> files;

OpenFile* Lookup(PlatFile handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > files.size()) return nullptr;
  return files[static_cast<size_t>(handle) - 1];
}

PlatFile Register(OpenFile* file) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i] == nullptr) {
      files[i] = file;
      return static_cast<PlatFile>(i + 1);
    }
  }
  files.push_back(file);
  return static_cast<PlatFile>(files.size());
}

bool SameFile(const PlatFileId& a, const PlatFileId& b) {
  return a.volume == b.volume && a.index == b.index;
}

void ForgetWindows(const PlatFileId& id) {
  for (OpenFile* other : files)
    if (other != nullptr && SameFile(other->sys.id, id)) other->window.length = 0;
}

// Copies bytes just written at [offset, offset + size) into the part of the
// window they overlap.
void PatchWindow(ReadWindow& window, int64_t offset, const unsigned char* bytes,
                 uint32_t size) {
  int64_t windowEnd = window.start + window.length;
  int64_t from = offset > window.start ? offset : window.start;
  int64_t to = offset + size < windowEnd ? offset + size : windowEnd;
  if (from >= to) return;
  std::memcpy(window.bytes + (from - window.start), bytes + (from - offset),
              static_cast<size_t>(to - from));
}

// Reads until size bytes or the end of the file; false on a system error.
bool ReadFully(const OpenFile& file, int64_t offset, void* buffer, uint32_t size,
               uint32_t* done) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  uint32_t total = 0, got = 1;
  while (total < size && got != 0) {
    if (!file.calls.readAt(file.calls.context, file.sys, offset + total, bytes + total,
                           size - total, &got))
      return false;
    total += got;
  }
  *done = total;
  return true;
}

// Writes until size bytes or the system refuses the rest; a refusal after
// some bytes is a short count (true), before any is a failure.
bool WriteFully(const OpenFile& file, int64_t offset, const void* buffer, uint32_t size,
                uint32_t* done) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  uint32_t total = 0, put = 0;
  while (total < size && file.calls.writeAt(file.calls.context, file.sys, offset + total,
                                            bytes + total, size - total, &put))
    total += put;
  *done = total;
  return total != 0;
}

bool FillWindow(OpenFile& file, uint32_t minimum) {
  ReadWindow& window = file.window;
  bool continues = window.length != 0 && file.position >= window.start &&
                   file.position <= window.start + window.length;
  if (!continues) {
    window.nextFill = window.baseFill;
  } else if (window.nextFill < kMaxFill && window.length == window.nextFill) {
    window.nextFill *= 2;  // (a window cut short by the end of the file stays)
  }
  uint32_t fill = window.nextFill > minimum ? window.nextFill : minimum;
  if (fill > window.capacity) {
    auto* grown = static_cast<unsigned char*>(std::realloc(window.bytes, fill));
    if (grown == nullptr) return false;
    window.bytes = grown;
    window.capacity = fill;
  }
  window.length = 0;
  uint32_t got = 0;
  if (!ReadFully(file, file.position, window.bytes, fill, &got)) return false;
  window.start = file.position;
  window.length = got;
  return true;
}

void SetDone(uint32_t* done, uint32_t value) {
  if (done != nullptr) *done = value;
}

}  // namespace

namespace {

int lastRefusal = kRefusedOther;

// Opens through the installed calls and registers the handle; *taken tells a
// name already in use from other failures.
PlatFile OpenThrough(const char* path, uint32_t flags, bool* taken) {
  if (taken != nullptr) *taken = false;
  lastRefusal = kRefusedOther;
  if (path == nullptr) return kNoFile;
  const PlatFileCalls& calls = CurrentFileCalls();
  PlatSysFile sys{};
  const int opened = calls.open(calls.context, path, flags, &sys);
  if (opened != kSysOpened) {
    if (taken != nullptr) *taken = opened == kSysNameTaken;
    return kNoFile;
  }
  auto* file = static_cast<OpenFile*>(std::calloc(1, sizeof(OpenFile)));
  if (file == nullptr) {
    calls.close(calls.context, sys);
    return kNoFile;
  }
  if (flags & kCreateAlways) ForgetWindows(sys.id);  // the file was just emptied
  file->calls = calls;
  file->sys = sys;
  file->access = flags & (kFileRead | kFileWrite);
  file->ownBlocks = (flags & kOwnBlocks) != 0;
  file->window.baseFill = (flags & kRandomAccess)     ? kRandomFill
                          : (flags & kSequentialScan) ? kSequentialFill
                                                      : kBaseFill;
  file->window.nextFill = file->window.baseFill;
  return Register(file);
}

// After a change of names: the folder's entries are made durable. Its answer
// is not the change's: the rename or removal has happened either way.
void FlushFolderOf(const PlatFileCalls& calls, const char* path) { calls.flushFolder(calls.context, path); }

}  // namespace

int PlatLastOpenRefusal() { return lastRefusal; }
void PlatNoteOpenRefusal(int refusal) { lastRefusal = refusal; }

PlatFile PlatFileOpen(const char* path, uint32_t flags) { return OpenThrough(path, flags & ~kSysCreateNew, nullptr); }

PlatFile PlatFileCreateNew(const char* path, uint32_t flags, bool* taken) {
  return OpenThrough(path, (flags & ~kCreateAlways) | kSysCreateNew, taken);
}

void PlatFileClose(PlatFile handle) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return;
  files[static_cast<size_t>(handle) - 1] = nullptr;
  file->calls.close(file->calls.context, file->sys);
  std::free(file->window.bytes);
  std::free(file);
}

bool PlatFileSeek(PlatFile handle, int64_t offset, int from, int64_t* newPosition) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return false;
  if (PlatFaultCheck(kFaultSeek) != FaultAction::kNone) return false;
  int64_t base = 0;
  if (from == kSeekCurrent) {
    base = file->position;
  } else if (from == kSeekEnd) {
    if (!file->calls.size(file->calls.context, file->sys, &base)) return false;
  } else if (from != kSeekBegin) {
    return false;
  }
  if (offset > 0 ? base > INT64_MAX - offset : base + offset < 0) return false;
  file->position = base + offset;
  if (newPosition != nullptr) *newPosition = file->position;
  return true;
}

bool PlatFileRead(PlatFile handle, void* buffer, uint32_t size, uint32_t* done) {
  SetDone(done, 0);
  OpenFile* file = Lookup(handle);
  if (file == nullptr || !(file->access & kFileRead) || (buffer == nullptr && size != 0))
    return false;
  FaultAction fault = PlatFaultCheck(kFaultRead);
  if (fault == FaultAction::kFail) return false;
  if (fault == FaultAction::kShort) size /= 2;
  if (size == 0) return true;

  uint32_t got = 0;
  if (size >= kBypassSize || file->ownBlocks) {
    if (!ReadFully(*file, file->position, buffer, size, &got)) return false;
  } else {
    ReadWindow& window = file->window;
    bool inside = window.length != 0 && file->position >= window.start &&
                  file->position + size <= window.start + window.length;
    if (!inside && !FillWindow(*file, size)) return false;
    int64_t skip = file->position - window.start;
    uint32_t available = window.length - static_cast<uint32_t>(skip);
    got = size < available ? size : available;
    std::memcpy(buffer, window.bytes + skip, got);
  }
  file->position += got;
  SetDone(done, got);
  return true;
}

bool PlatFileWrite(PlatFile handle, const void* buffer, uint32_t size, uint32_t* done) {
  SetDone(done, 0);
  OpenFile* file = Lookup(handle);
  if (file == nullptr || !(file->access & kFileWrite) || (buffer == nullptr && size != 0))
    return false;
  FaultAction fault = PlatFaultCheck(kFaultWrite);
  diskFull = false;
  if (fault == FaultAction::kFail) return false;
  const uint32_t asked = size;
  // A short write is how a full disk shows itself; the seam's stands for one.
  if (fault == FaultAction::kShort) size /= 2;
  diskFull = size < asked;
  if (size == 0) return true;

  uint32_t written = 0;
  bool ok = WriteFully(*file, file->position, buffer, size, &written);
  if (written < size) diskFull = SysLastErrorDiskFull();
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  for (OpenFile* other : files)
    if (other != nullptr && SameFile(other->sys.id, file->sys.id))
      PatchWindow(other->window, file->position, bytes, written);
  file->position += written;
  SetDone(done, written);
  return ok;
}

void PlatFileRefresh(PlatFile handle) {
  if (OpenFile* file = Lookup(handle)) file->window.length = 0;
}

bool PlatFileFlush(PlatFile handle) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr) return false;
  diskFull = false;
  if (PlatFaultCheck(kFaultFlush) != FaultAction::kNone) return false;
  const bool flushed = file->calls.flush(file->calls.context, file->sys);
  diskFull = !flushed && SysLastErrorDiskFull();
  return flushed;
}

bool PlatDiskFull() { return diskFull; }

bool PlatFileSize(PlatFile handle, int64_t* size) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr || size == nullptr) return false;
  return file->calls.size(file->calls.context, file->sys, size);
}

bool PlatFileStampOf(PlatFile handle, PlatFileStamp* stamp) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr || stamp == nullptr) return false;
  stamp->changed = 0;
  return file->calls.size(file->calls.context, file->sys, &stamp->size) &&
         (file->calls.changed == nullptr || file->calls.changed(file->calls.context, file->sys, &stamp->changed));
}

bool PlatFileDelete(const char* path) {
  const PlatFileCalls& calls = CurrentFileCalls();
  if (path == nullptr || !calls.remove(calls.context, path)) return false;
  FlushFolderOf(calls, path);
  return true;
}

bool PlatFileSetSize(PlatFile handle, int64_t size) {
  OpenFile* file = Lookup(handle);
  if (file == nullptr || !(file->access & kFileWrite)) return false;
  const bool done = file->calls.setSize(file->calls.context, file->sys, size);
  ForgetWindows(file->sys.id);
  return done;
}

bool PlatFileRename(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  if (PlatFaultCheck(kFaultRename) != FaultAction::kNone) return false;
  const PlatFileCalls& calls = CurrentFileCalls();
  if (!calls.rename(calls.context, from, to)) return false;
  FlushFolderOf(calls, to);
  return true;
}

bool PlatFileReplace(const char* replacement, const char* target) {
  if (replacement == nullptr || target == nullptr) return false;
  if (PlatFaultCheck(kFaultRename) != FaultAction::kNone) return false;
  const PlatFileCalls& calls = CurrentFileCalls();
  if (!calls.replace(calls.context, replacement, target)) return false;
  FlushFolderOf(calls, target);
  return true;
}

bool PlatFileExists(const char* path) {
  const PlatFileCalls& calls = CurrentFileCalls();
  return path != nullptr && calls.exists(calls.context, path);
}

bool PlatFileLock(PlatFile handle, uint64_t offset, uint64_t length) {
  const OpenFile* file = Lookup(handle);
  if (file == nullptr || length == 0 || offset > INT64_MAX - length) return false;
  // A volume without locks has no other program to keep out.
  return file->calls.lock == nullptr ||
         file->calls.lock(file->calls.context, file->sys, offset, length, (file->access & kFileWrite) != 0);
}

bool PlatFileUnlock(PlatFile handle, uint64_t offset, uint64_t length) {
  const OpenFile* file = Lookup(handle);
  if (file == nullptr) return false;
  return file->calls.unlock == nullptr || file->calls.unlock(file->calls.context, file->sys, offset, length);
}

bool PlatIsSameFile(PlatFile handle, const char* path) {
  const OpenFile* file = Lookup(handle);
  PlatFileId id{};
  return file != nullptr && path != nullptr && file->calls.idOf(file->calls.context, path, &id) &&
         SameFile(file->sys.id, id);
}

int PlatFileKeepAccess(PlatFile handle, const char* model) {
  const OpenFile* file = Lookup(handle);
  if (file == nullptr || model == nullptr) return kAccessFailed;
  return file->calls.keepAccess(file->calls.context, file->sys, model);
}

bool PlatListFolder(const char* folder, void (*each)(void* eachContext, const char* name), void* eachContext) {
  const PlatFileCalls& calls = CurrentFileCalls();
  return folder != nullptr && each != nullptr && calls.listFolder(calls.context, folder, each, eachContext);
}
