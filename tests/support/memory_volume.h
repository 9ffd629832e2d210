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
// The crash model is a page cache. Every change lands at once (the program
// reads what it wrote), and beside it the volume keeps what a crash would
// leave:
//  - a file's bytes are durable as its last successful flush left them (a
//    file of Put as put); of the changes to its bytes since (writes, cuts,
//    the emptying by a kCreateAlways open) a crash keeps, in kCrashPrefix,
//    any prefix in their order, and in kCrashBlocks any subset of the blocks
//    they changed, each block whole, the length the durable one or the new
//    one (a block of the new length never written reads as zeros);
//  - the names of a folder (creations, removals, renames, replaces) are
//    durable once the folder was flushed (PlatFileCalls::flushFolder); of the
//    changes of names since, a crash keeps any prefix in their order. A
//    rename belongs to the folder of its new name.
// A cut-off is the moment after a change, or after a flush that made
// something durable. At each, the volume takes these states of what a crash
// there leaves: every file and folder with nothing pending kept (all lost),
// with all kept, and each file or folder at each of its choices while all the
// others are at one extreme or the other.
//
// The volume serves the code of the test program's own platform library: on
// Linux that is the one the plug-in module shares; Tabulor.dll holds a copy
// of its own, which keeps the system's calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

class MemoryVolume {
 public:
  using Bytes = std::vector<uint8_t>;
  using Files = std::map<std::string, Bytes>;

  enum CrashMode : int {
    kCrashPrefix = 1,  // a file keeps a prefix of its unflushed changes
    kCrashBlocks = 2,  // a file keeps any whole blocks of them
  };
  struct CrashModel {
    int mode = kCrashPrefix;
    uint32_t blockSize = 512;
  };

  // Installs the volume for the files opened from now on; the destructor
  // gives the system's calls back, and aborts the test program when a file
  // opened on the volume is still open (the layer would call into it).
  MemoryVolume();
  ~MemoryVolume();
  MemoryVolume(const MemoryVolume&) = delete;
  MemoryVolume& operator=(const MemoryVolume&) = delete;

  // Puts a durable file (replacing any of that path); counts as no change.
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
  // cuts, deletions, renames and replaces that succeeded.
  uint32_t Changes() const { return changes_; }
  // From now on the volume takes what a crash could leave at every cut-off
  // (the model above). The states of the last cut-off so far are kept apart
  // (LastCrashes); every earlier state is kept once, with the first cut-off
  // that could leave it (EarlierCrashes).
  void RecordCrashes(const CrashModel& model);
  uint32_t Cuts() const { return cuts_; }
  const std::map<Files, uint32_t>& EarlierCrashes() const { return earlier_; }
  const std::set<Files>& LastCrashes() const { return last_; }
  // What a crash now would leave with everything unflushed lost.
  Files Durable() const;

  // Refuses every write that would make a file longer than this (a full
  // volume); 64 MiB unless set.
  void SetCapacity(uint64_t bytes) { capacity_ = bytes; }

 private:
  struct RangeLock {
    size_t slot;  // the handle's slot that holds it
    uint64_t offset, length;
    bool exclusive;
  };
  // One change to a file's bytes since its last flush: a write, or a new
  // length (cut or extension) when size is set.
  struct Pending {
    int64_t offset;
    Bytes bytes;
    int64_t size;  // -1 for a write
  };
  struct Node {
    Bytes bytes;
    uint64_t index;
    bool readOnly;
    Bytes durable;
    std::vector<Pending> pending;
    std::vector<RangeLock> locks;
    uint64_t changes;  // writes and cuts so far: the file's time of change
  };
  using NodeRef = std::shared_ptr<Node>;
  // One change of a name since its folder's last flush.
  struct NameChange {
    std::string from;  // empty for a creation
    std::string to;    // empty for a removal
    NodeRef node;      // the file created, or null
  };
  struct Handle {
    NodeRef node;  // null for a free slot
    uint32_t flags;
  };
  using Names = std::map<std::string, NodeRef>;
  // What one file or folder may be left as at a crash.
  struct Unit {
    Node* node;                // a file's bytes, or
    std::string folder;        // a folder's names
    std::vector<Bytes> bytes;  // the file's choices, from all lost to all kept
    size_t count;              // the number of choices
  };

  static const PlatFileCalls kCalls;
  static MemoryVolume& Of(void* context) { return *static_cast<MemoryVolume*>(context); }
  Node* NodeOf(const PlatSysFile& file) const;
  void Changed();
  void Cut();
  static void ApplyName(Names& names, const NameChange& change);
  void NameChanged(const std::string& path, NameChange change);
  void BytesChanged(Node& node, Pending change);
  std::vector<Bytes> BlockChoices(const Node& node) const;
  std::vector<Unit> Units() const;
  Files StateOf(const std::vector<Unit>& units, const std::vector<size_t>& choice) const;

  int Open(const char* path, uint32_t flags, PlatSysFile* file);
  void Close(const PlatSysFile& file);
  bool ReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size, uint32_t* done);
  bool WriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
               uint32_t* done);
  bool SetSize(const PlatSysFile& file, int64_t size);
  bool Flush(const PlatSysFile& file);
  bool FlushFolder(const char* path);
  bool IdOf(const char* path, PlatFileId* id) const;
  bool Remove(const char* path);
  bool Move(const char* from, const char* to, bool replace);
  bool List(const char* folder, void (*each)(void*, const char*), void* eachContext) const;
  bool Lock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive);
  bool Unlock(const PlatSysFile& file, uint64_t offset, uint64_t length);

  Names files_;
  Names durableNames_;
  std::map<std::string, std::vector<NameChange>> pendingNames_;  // by folder
  std::vector<Handle> handles_;
  uint64_t nextIndex_ = 1;
  uint32_t changes_ = 0;
  uint64_t capacity_ = 64u << 20;
  bool recording_ = false;
  CrashModel model_;
  uint32_t cuts_ = 0;
  std::map<Files, uint32_t> earlier_;
  std::set<Files> last_;
};
