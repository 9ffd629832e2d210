// A volume in memory for the file layer (PlatInstallFileCalls): files are
// byte vectors by path, compared byte for byte as a case-sensitive file
// system compares names. A test reads fixtures without a disk, holds a file
// that opens only for reading whoever runs the test (root included), and sees
// what a crash after any change would leave. The fault seam still acts above
// it. Share modes are not emulated; a file keeps its bytes while a handle is
// open on it, even after it was deleted or replaced (as on POSIX). Byte-range
// locks are: two handles of one file keep each other out as two processes do.
//
// Folders are only parts of paths: a path's folder is the text up to its last
// '/' or '\', and listing a folder gives the names right below it.
//
// The volume serves the code of the test program's own platform library: on
// Linux that is the one the plug-in module shares; Tabulor.dll holds a copy
// of its own, which keeps the system's calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class MemoryVolume {
 public:
  using Bytes = std::vector<uint8_t>;
  using Files = std::map<std::string, Bytes>;

  // Installs the volume for the files opened from now on; the destructor
  // gives the system's calls back, and aborts the test program when a file
  // opened on the volume is still open (the layer would call into it).
  MemoryVolume();
  ~MemoryVolume();
  MemoryVolume(const MemoryVolume&) = delete;
  MemoryVolume& operator=(const MemoryVolume&) = delete;

  // Puts a file (replacing any of that path); counts as no change.
  void Put(const std::string& path, const Bytes& bytes);
  void Put(const std::string& path, const std::string& text);
  bool Has(const std::string& path) const;
  // The file's bytes now; empty when there is none.
  Bytes Contents(const std::string& path) const;
  // Every file and its bytes now.
  Files Now() const;
  // Opening the file for writing is refused from now on (or again allowed);
  // it stays so under a new name.
  void SetReadOnly(const std::string& path, bool readOnly = true);

  // Changes are creations (an open that creates or empties a file), writes,
  // deletions, renames and replaces that succeeded, counted from 1. After
  // CrashAfter(k), the files as they stood right after the k-th change are
  // kept as what a crash there would leave; the volume itself goes on, so
  // the program runs to its end. CrashAfter(0) forgets the crash.
  void CrashAfter(uint32_t change);
  uint32_t Changes() const { return changes_; }
  // What the crash left; the files now when the crash has not come (yet).
  Files Left() const;

  // Refuses every write that would make a file longer than this (a full
  // volume); 64 MiB unless set.
  void SetCapacity(uint64_t bytes) { capacity_ = bytes; }

 private:
  struct RangeLock {
    size_t slot;  // the handle's slot that holds it
    uint64_t offset, length;
    bool exclusive;
  };
  struct Node {
    Bytes bytes;
    uint64_t index;
    bool readOnly;
    std::vector<RangeLock> locks;
    uint64_t changes;  // writes and cuts so far: the file's time of change
  };
  struct Handle {
    std::shared_ptr<Node> node;  // null for a free slot
    uint32_t flags;
  };

  static const PlatFileCalls kCalls;
  static MemoryVolume& Of(void* context) { return *static_cast<MemoryVolume*>(context); }
  Node* NodeOf(const PlatSysFile& file) const;
  void Changed();

  bool Open(const char* path, uint32_t flags, PlatSysFile* file);
  void Close(const PlatSysFile& file);
  bool ReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size, uint32_t* done);
  bool WriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
               uint32_t* done);
  bool SetSize(const PlatSysFile& file, int64_t size);
  bool IdOf(const char* path, PlatFileId* id) const;
  bool Remove(const char* path);
  bool Rename(const char* from, const char* to);
  bool Replace(const char* replacement, const char* target);
  bool List(const char* folder, void (*each)(void*, const char*), void* eachContext) const;
  bool Lock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive);
  bool Unlock(const PlatSysFile& file, uint64_t offset, uint64_t length);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::vector<Handle> handles_;
  uint64_t nextIndex_ = 1;
  uint32_t changes_ = 0;
  uint32_t crashAt_ = 0;
  bool crashed_ = false;
  Files left_;
  uint64_t capacity_ = 64u << 20;
};
