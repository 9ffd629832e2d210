// The in-memory volume: the table of calls it installs and the files behind it.
#include "memory_volume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A volume number no device number or volume serial of a test machine takes.
constexpr uint64_t kVolumeNumber = 0x4D454D564F4C0001;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

const PlatFileCalls MemoryVolume::kCalls = {
    nullptr,
    [](void* c, const char* path, uint32_t flags, PlatSysFile* file) { return Of(c).Open(path, flags, file); },
    [](void* c, const PlatSysFile& file) { Of(c).Close(file); },
    [](void* c, const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size, uint32_t* done) {
      return Of(c).ReadAt(file, offset, buffer, size, done);
    },
    [](void* c, const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size, uint32_t* done) {
      return Of(c).WriteAt(file, offset, buffer, size, done);
    },
    [](void* c, const PlatSysFile& file) { return Of(c).NodeOf(file) != nullptr; },
    [](void* c, const PlatSysFile& file, int64_t* size) {
      const Node* node = Of(c).NodeOf(file);
      if (node != nullptr) *size = static_cast<int64_t>(node->bytes.size());
      return node != nullptr;
    },
    [](void* c, const PlatSysFile& file, int64_t size) { return Of(c).SetSize(file, size); },
    [](void* c, const char* path) { return Of(c).Remove(path); },
    [](void* c, const char* from, const char* to) { return Of(c).Rename(from, to); },
    [](void* c, const char* replacement, const char* target) { return Of(c).Replace(replacement, target); },
    [](void* c, const char* path) { return Of(c).Has(path); },
    [](void* c, const char* path, PlatFileId* id) { return Of(c).IdOf(path, id); },
    [](void* c, const char* folder, void (*each)(void*, const char*), void* eachContext) {
      return Of(c).List(folder, each, eachContext);
    },
    [](void* c, const PlatSysFile& file, uint64_t* time) {
      const Node* node = Of(c).NodeOf(file);
      if (node != nullptr) *time = node->changes;
      return node != nullptr;
    },
    [](void* c, const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive) {
      return Of(c).Lock(file, offset, length, exclusive);
    },
    [](void* c, const PlatSysFile& file, uint64_t offset, uint64_t length) { return Of(c).Unlock(file, offset, length); },
};

MemoryVolume::MemoryVolume() {
  PlatFileCalls calls = kCalls;
  calls.context = this;
  PlatInstallFileCalls(&calls);
}

MemoryVolume::~MemoryVolume() {
  PlatInstallFileCalls(nullptr);
  // The layer would go on calling into this volume for such a file.
  size_t open = 0;
  for (const Handle& handle : handles_) open += handle.node != nullptr ? 1 : 0;
  if (open == 0) return;
  std::fprintf(stderr, "MemoryVolume: %zu file(s) still open when the volume goes\n", open);
  std::abort();
}

void MemoryVolume::Put(const std::string& path, const Bytes& bytes) {
  files_[path] = std::make_shared<Node>(Node{bytes, nextIndex_++, false, {}, 0});
}

void MemoryVolume::Put(const std::string& path, const std::string& text) {
  Put(path, Bytes(text.begin(), text.end()));
}

bool MemoryVolume::Has(const std::string& path) const { return files_.count(path) != 0; }

MemoryVolume::Bytes MemoryVolume::Contents(const std::string& path) const {
  auto at = files_.find(path);
  return at != files_.end() ? at->second->bytes : Bytes{};
}

MemoryVolume::Files MemoryVolume::Now() const {
  Files now;
  for (const auto& [path, node] : files_) now[path] = node->bytes;
  return now;
}

void MemoryVolume::SetReadOnly(const std::string& path, bool readOnly) {
  auto at = files_.find(path);
  if (at != files_.end()) at->second->readOnly = readOnly;
}

void MemoryVolume::CrashAfter(uint32_t change) {
  crashAt_ = change;
  crashed_ = false;
  left_.clear();
}

MemoryVolume::Files MemoryVolume::Left() const { return crashed_ ? left_ : Now(); }

void MemoryVolume::Changed() {
  if (++changes_ != crashAt_ || crashAt_ == 0) return;
  left_ = Now();
  crashed_ = true;
}

MemoryVolume::Node* MemoryVolume::NodeOf(const PlatSysFile& file) const {
  size_t slot = static_cast<size_t>(file.native);
  if (slot == 0 || slot > handles_.size()) return nullptr;
  return handles_[slot - 1].node.get();
}

bool MemoryVolume::Open(const char* path, uint32_t flags, PlatSysFile* file) {
  if (!(flags & (kFileRead | kFileWrite))) return false;
  auto at = files_.find(path);
  if (at != files_.end() && at->second->readOnly && (flags & kFileWrite)) {
    PlatNoteOpenRefusal(kRefusedDenied);
    return false;
  }
  if (flags & kCreateAlways) {
    if (at == files_.end()) at = files_.emplace(path, std::make_shared<Node>(Node{{}, nextIndex_++, false, {}, 0})).first;
    at->second->bytes.clear();
    Changed();
  } else if (at == files_.end()) {
    return false;
  }
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].node != nullptr) ++slot;
  if (slot == handles_.size()) handles_.push_back({});
  handles_[slot] = Handle{at->second, flags};
  file->native = static_cast<intptr_t>(slot + 1);
  file->id = PlatFileId{kVolumeNumber, at->second->index};
  return true;
}

void MemoryVolume::Close(const PlatSysFile& file) {
  size_t slot = static_cast<size_t>(file.native);
  if (slot == 0 || slot > handles_.size()) return;
  // A closed handle's locks go with it.
  if (handles_[slot - 1].node != nullptr) Unlock(file, 0, UINT64_MAX);
  handles_[slot - 1] = Handle{};
}

bool MemoryVolume::Lock(const PlatSysFile& file, uint64_t offset, uint64_t length, bool exclusive) {
  Node* node = NodeOf(file);
  if (node == nullptr) return false;
  const size_t slot = static_cast<size_t>(file.native);
  for (const RangeLock& held : node->locks)
    if (held.slot != slot && (exclusive || held.exclusive) && offset < held.offset + held.length &&
        held.offset < offset + length)
      return false;
  node->locks.push_back(RangeLock{slot, offset, length, exclusive});
  return true;
}

bool MemoryVolume::Unlock(const PlatSysFile& file, uint64_t offset, uint64_t length) {
  Node* node = NodeOf(file);
  if (node == nullptr) return false;
  const size_t slot = static_cast<size_t>(file.native);
  std::erase_if(node->locks, [&](const RangeLock& held) {
    return held.slot == slot && held.offset >= offset && held.offset - offset < length;
  });
  return true;
}

bool MemoryVolume::ReadAt(const PlatSysFile& file, int64_t offset, void* buffer, uint32_t size,
                          uint32_t* done) {
  const Node* node = NodeOf(file);
  *done = 0;
  if (node == nullptr || offset < 0) return false;
  if (static_cast<uint64_t>(offset) >= node->bytes.size()) return true;
  uint64_t available = node->bytes.size() - static_cast<uint64_t>(offset);
  *done = static_cast<uint32_t>(available < size ? available : size);
  std::memcpy(buffer, node->bytes.data() + offset, *done);
  return true;
}

bool MemoryVolume::WriteAt(const PlatSysFile& file, int64_t offset, const void* buffer, uint32_t size,
                           uint32_t* done) {
  Node* node = NodeOf(file);
  *done = 0;
  if (node == nullptr || offset < 0 || !(handles_[file.native - 1].flags & kFileWrite)) return false;
  uint64_t end = static_cast<uint64_t>(offset) + size;
  if (end > capacity_) return false;
  if (end > node->bytes.size()) node->bytes.resize(end);
  std::memcpy(node->bytes.data() + offset, buffer, size);
  *done = size;
  ++node->changes;
  Changed();
  return size != 0;
}

bool MemoryVolume::SetSize(const PlatSysFile& file, int64_t size) {
  Node* node = NodeOf(file);
  if (node == nullptr || size < 0 || !(handles_[file.native - 1].flags & kFileWrite)) return false;
  if (static_cast<uint64_t>(size) > capacity_) return false;
  node->bytes.resize(static_cast<size_t>(size));
  ++node->changes;
  Changed();
  return true;
}

bool MemoryVolume::IdOf(const char* path, PlatFileId* id) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return false;
  *id = PlatFileId{kVolumeNumber, found->second->index};
  return true;
}

bool MemoryVolume::Remove(const char* path) {
  if (files_.erase(path) == 0) return false;
  Changed();
  return true;
}

bool MemoryVolume::Rename(const char* from, const char* to) {
  auto source = files_.find(from);
  if (source == files_.end() || files_.count(to) != 0) return false;
  std::shared_ptr<Node> node = source->second;
  files_.erase(source);
  files_[to] = node;
  Changed();
  return true;
}

bool MemoryVolume::Replace(const char* replacement, const char* target) {
  auto source = files_.find(replacement);
  if (source == files_.end()) return false;
  std::shared_ptr<Node> node = source->second;
  files_.erase(source);
  files_[target] = node;
  Changed();
  return true;
}

bool MemoryVolume::List(const char* folder, void (*each)(void*, const char*), void* eachContext) const {
  size_t length = std::strlen(folder);
  for (const auto& entry : files_) {
    const std::string& path = entry.first;
    if (path.size() <= length || path.compare(0, length, folder) != 0) continue;
    const char* name = path.c_str() + length;
    bool below = true;
    for (const char* p = name; *p != '\0'; ++p) below = below && !IsSeparator(*p);
    if (below) each(eachContext, name);
  }
  return true;
}
