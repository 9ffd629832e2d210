// The in-memory volume: the table of calls it installs and the files behind it.
#include "memory_volume.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

// A volume number no device number or volume serial of a test machine takes.
constexpr uint64_t kVolumeNumber = 0x4D454D564F4C0001;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder of a path: the text up to its last separator, that included.
std::string FolderOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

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
    [](void* c, const PlatSysFile& file) { return Of(c).Flush(file); },
    [](void* c, const PlatSysFile& file, int64_t* size) {
      const Node* node = Of(c).NodeOf(file);
      if (node != nullptr) *size = static_cast<int64_t>(node->bytes.size());
      return node != nullptr;
    },
    [](void* c, const PlatSysFile& file, int64_t size) { return Of(c).SetSize(file, size); },
    [](void* c, const char* path) { return Of(c).Remove(path); },
    [](void* c, const char* from, const char* to) { return Of(c).Move(from, to, false); },
    [](void* c, const char* replacement, const char* target) { return Of(c).Move(replacement, target, true); },
    [](void* c, const char* path) { return Of(c).FlushFolder(path); },
    [](void* c, const PlatSysFile&, const char* model) -> int { return Of(c).Has(model) ? kAccessKept : kAccessNoModel; },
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
  NodeRef node = std::make_shared<Node>(Node{bytes, nextIndex_++, false, bytes, {}, {}, 0});
  files_[path] = node;
  durableNames_[path] = node;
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

void MemoryVolume::RecordCrashes(const CrashModel& model) {
  recording_ = true;
  model_ = model;
  cuts_ = 0;
  earlier_.clear();
  last_.clear();
}

void MemoryVolume::Changed() {
  ++changes_;
  Cut();
}

void MemoryVolume::ApplyName(Names& names, const NameChange& change) {
  NodeRef node = change.node;
  if (!change.from.empty()) {
    auto source = names.find(change.from);
    node = source != names.end() ? source->second : nullptr;
    if (source != names.end()) names.erase(source);
  }
  if (!change.to.empty() && node != nullptr) names[change.to] = node;
}

void MemoryVolume::NameChanged(const std::string& path, NameChange change) {
  pendingNames_[FolderOf(path)].push_back(std::move(change));
  Changed();
}

void MemoryVolume::BytesChanged(Node& node, Pending change) {
  node.pending.push_back(std::move(change));
  Changed();
}

namespace {

void Apply(MemoryVolume::Bytes& bytes, int64_t offset, const MemoryVolume::Bytes& data, int64_t size) {
  if (size >= 0) {
    bytes.resize(static_cast<size_t>(size));
    return;
  }
  const size_t end = static_cast<size_t>(offset) + data.size();
  if (end > bytes.size()) bytes.resize(end);
  std::copy(data.begin(), data.end(), bytes.begin() + offset);
}

}  // namespace

// The blocks a file may be left with: its length the durable or the new
// one; all blocks durable, all new, one block new among durable ones, or one
// durable among new ones. First all lost, last all kept.
std::vector<MemoryVolume::Bytes> MemoryVolume::BlockChoices(const Node& node) const {
  const Bytes& old = node.durable;
  const Bytes& now = node.bytes;
  const size_t block = model_.blockSize;
  const size_t span = std::max(old.size(), now.size());
  auto at = [](const Bytes& bytes, size_t i) -> uint8_t { return i < bytes.size() ? bytes[i] : 0; };
  std::vector<size_t> dirty;
  for (size_t start = 0; start < span; start += block) {
    bool differs = false;
    for (size_t i = start; i < std::min(span, start + block) && !differs; ++i) differs = at(old, i) != at(now, i);
    if (differs) dirty.push_back(start / block);
  }
  // Which blocks come from the new bytes: none, all, or all but or only one.
  std::vector<std::set<size_t>> patterns = {{}, {dirty.begin(), dirty.end()}};
  for (size_t d : dirty) {
    patterns.push_back({d});
    std::set<size_t> allBut(dirty.begin(), dirty.end());
    allBut.erase(d);
    patterns.push_back(allBut);
  }
  std::vector<Bytes> choices;
  auto add = [&](const Bytes& bytes) {
    if (std::find(choices.begin(), choices.end(), bytes) == choices.end()) choices.push_back(bytes);
  };
  for (size_t length : {old.size(), now.size()}) {
    for (const std::set<size_t>& fresh : patterns) {
      Bytes bytes(length);
      for (size_t i = 0; i < length; ++i) bytes[i] = fresh.count(i / block) ? at(now, i) : at(old, i);
      add(bytes);
    }
  }
  // All kept last.
  choices.erase(std::find(choices.begin(), choices.end(), now));
  choices.push_back(now);
  return choices;
}

std::vector<MemoryVolume::Unit> MemoryVolume::Units() const {
  std::vector<Unit> units;
  std::set<Node*> seen;
  auto consider = [&](const NodeRef& node) {
    if (node == nullptr || node->pending.empty() || !seen.insert(node.get()).second) return;
    Unit unit{node.get(), {}, {}, 0};
    if (model_.mode == kCrashBlocks) {
      unit.bytes = BlockChoices(*node);
    } else {
      Bytes bytes = node->durable;
      unit.bytes.push_back(bytes);
      for (const Pending& change : node->pending) {
        Apply(bytes, change.offset, change.bytes, change.size);
        unit.bytes.push_back(bytes);
      }
    }
    unit.count = unit.bytes.size();
    units.push_back(std::move(unit));
  };
  for (const auto& entry : durableNames_) consider(entry.second);
  for (const auto& entry : files_) consider(entry.second);
  for (const auto& [folder, changes] : pendingNames_) {
    for (const NameChange& change : changes) consider(change.node);
    if (!changes.empty()) units.push_back(Unit{nullptr, folder, {}, changes.size() + 1});
  }
  return units;
}

MemoryVolume::Files MemoryVolume::StateOf(const std::vector<Unit>& units, const std::vector<size_t>& choice) const {
  Names names = durableNames_;
  std::map<const Node*, const Bytes*> bytes;
  for (size_t u = 0; u < units.size(); ++u) {
    const Unit& unit = units[u];
    if (unit.node != nullptr) {
      bytes[unit.node] = &unit.bytes[choice[u]];
      continue;
    }
    const std::vector<NameChange>& changes = pendingNames_.at(unit.folder);
    for (size_t c = 0; c < choice[u]; ++c) ApplyName(names, changes[c]);
  }
  Files files;
  for (const auto& [path, node] : names) {
    auto chosen = bytes.find(node.get());
    files[path] = chosen != bytes.end() ? *chosen->second : node->durable;
  }
  return files;
}

void MemoryVolume::Cut() {
  if (!recording_) return;
  for (const Files& files : last_) earlier_.emplace(files, cuts_);
  last_.clear();
  ++cuts_;
  const std::vector<Unit> units = Units();
  std::vector<size_t> lost(units.size(), 0), kept(units.size());
  for (size_t u = 0; u < units.size(); ++u) kept[u] = units[u].count - 1;
  last_.insert(StateOf(units, lost));
  last_.insert(StateOf(units, kept));
  for (size_t u = 0; u < units.size(); ++u) {
    for (size_t c = 0; c < units[u].count; ++c) {
      for (const std::vector<size_t>* others : {&lost, &kept}) {
        std::vector<size_t> choice = *others;
        choice[u] = c;
        last_.insert(StateOf(units, choice));
      }
    }
  }
}

MemoryVolume::Files MemoryVolume::Durable() const {
  const std::vector<Unit> units = Units();
  return StateOf(units, std::vector<size_t>(units.size(), 0));
}

MemoryVolume::Node* MemoryVolume::NodeOf(const PlatSysFile& file) const {
  size_t slot = static_cast<size_t>(file.native);
  if (slot == 0 || slot > handles_.size()) return nullptr;
  return handles_[slot - 1].node.get();
}

int MemoryVolume::Open(const char* path, uint32_t flags, PlatSysFile* file) {
  if (!(flags & (kFileRead | kFileWrite))) return kSysOpenFailed;
  auto at = files_.find(path);
  if (at != files_.end() && (flags & kSysCreateNew)) return kSysNameTaken;
  if (at != files_.end() && at->second->readOnly && (flags & kFileWrite)) {
    PlatNoteOpenRefusal(kRefusedDenied);
    return kSysOpenFailed;
  }
  if (at == files_.end() && (flags & (kCreateAlways | kSysCreateNew))) {
    NodeRef node = std::make_shared<Node>(Node{{}, nextIndex_++, false, {}, {}, {}, 0});
    at = files_.emplace(path, node).first;
    NameChanged(path, NameChange{"", path, node});
  } else if (flags & kCreateAlways) {
    ++at->second->changes;
    at->second->bytes.clear();
    BytesChanged(*at->second, Pending{0, {}, 0});
  } else if (at == files_.end()) {
    return kSysOpenFailed;
  }
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].node != nullptr) ++slot;
  if (slot == handles_.size()) handles_.push_back({});
  handles_[slot] = Handle{at->second, flags};
  file->native = static_cast<intptr_t>(slot + 1);
  file->id = PlatFileId{kVolumeNumber, at->second->index};
  return kSysOpened;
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
  if (size == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  Apply(node->bytes, offset, Bytes(bytes, bytes + size), -1);
  *done = size;
  ++node->changes;
  BytesChanged(*node, Pending{offset, Bytes(bytes, bytes + size), -1});
  return true;
}

bool MemoryVolume::SetSize(const PlatSysFile& file, int64_t size) {
  Node* node = NodeOf(file);
  if (node == nullptr || size < 0 || !(handles_[file.native - 1].flags & kFileWrite)) return false;
  if (static_cast<uint64_t>(size) > capacity_) return false;
  node->bytes.resize(static_cast<size_t>(size));
  ++node->changes;
  BytesChanged(*node, Pending{0, {}, size});
  return true;
}

bool MemoryVolume::Flush(const PlatSysFile& file) {
  Node* node = NodeOf(file);
  if (node == nullptr) return false;
  if (node->pending.empty()) return true;
  node->durable = node->bytes;
  node->pending.clear();
  Cut();
  return true;
}

bool MemoryVolume::FlushFolder(const char* path) {
  auto at = pendingNames_.find(FolderOf(path));
  if (at == pendingNames_.end()) return true;
  std::vector<NameChange> changes = std::move(at->second);
  pendingNames_.erase(at);
  for (const NameChange& change : changes) ApplyName(durableNames_, change);
  Cut();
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
  NameChanged(path, NameChange{path, "", nullptr});
  return true;
}

bool MemoryVolume::Move(const char* from, const char* to, bool replace) {
  auto source = files_.find(from);
  if (source == files_.end() || (!replace && files_.count(to) != 0)) return false;
  NodeRef node = source->second;
  files_.erase(source);
  files_[to] = node;
  NameChanged(to, NameChange{from, to, nullptr});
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
