// Temporary names, their exclusive creation, and the leftovers of processes
// that are gone. A folder is listed before anything of it is removed: the
// names found go to a buffer of the run heap first, so no listing is changed
// while it runs.
#include "engine/temporary_files.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_heap.h"
#include "engine/pair_commit.h"

namespace {

constexpr char kMark[] = ".~tab";
constexpr int kNameTries = 100;

// Names, NUL-separated, in a run-heap buffer that grows.
struct NameList {
  char* names;
  size_t used;
  size_t capacity;
};

void Add(NameList& list, const char* name) {
  const size_t length = std::strlen(name) + 1;
  if (list.used + length > list.capacity) {
    const size_t capacity = (list.capacity + length) * 2;
    auto* grown = static_cast<char*>(EngineAlloc(capacity));
    if (grown == nullptr) return;  // the name stays for a later look
    if (list.used != 0) std::memcpy(grown, list.names, list.used);
    EngineFree(list.names);
    list.names = grown;
    list.capacity = capacity;
  }
  std::memcpy(list.names + list.used, name, length);
  list.used += length;
}

// A folder's temporary files (beginning with prefix) and its pair commit
// records.
struct Found {
  const char* folder;
  const char* prefix;
  size_t prefixLength;
  NameList temporaries;
  NameList records;
};

void Take(void* context, const char* name) {
  Found& f = *static_cast<Found*>(context);
  uint32_t process = 0;
  if (IsPairRecordName(name)) Add(f.records, name);
  else if (std::strncmp(name, f.prefix, f.prefixLength) == 0 && PlatTemporaryOwner(name, &process))
    Add(f.temporaries, name);
}

// Lists the temporary names of folder with prefix and its records into f;
// false when the folder cannot be read.
bool List(const char* folder, const char* prefix, Found& f) {
  f = Found{folder, prefix != nullptr ? prefix : "", prefix != nullptr ? std::strlen(prefix) : 0, {}, {}};
  return PlatListFolder(folder, Take, &f);
}

void Free(Found& f) {
  EngineFree(f.temporaries.names);
  EngineFree(f.records.names);
}

bool Joined(char* out, size_t size, const char* folder, const char* name) {
  const int length = std::snprintf(out, size, "%s%s", folder, name);
  return length >= 0 && static_cast<size_t>(length) < size;
}

Leftover Describe(const Found& f, const char* name) {
  Leftover found{name, 0, false, false};
  PlatTemporaryOwner(name, &found.process);
  found.gone = found.process != PlatProcessId() && PlatProcessGone(found.process);
  for (size_t at = 0; at < f.records.used && !found.needed; at += std::strlen(f.records.names + at) + 1) {
    char record[kTemporaryPathMax];
    found.needed = Joined(record, sizeof record, f.folder, f.records.names + at) && PairRecordNeeds(record, name);
  }
  return found;
}

}  // namespace

PlatFile CreateTemporary(const char* beside, const char* tag, uint32_t flags, char* path) {
  path[0] = 0;
  RemoveLeftoversBeside(beside);
  for (int n = 0; n < kNameTries; ++n) {
    char name[kTemporaryPathMax];
    if (!PlatTemporaryName(beside, tag, n, name, sizeof name)) return kNoFile;
    bool taken = false;
    const PlatFile file = PlatFileCreateNew(name, flags, &taken);
    if (file != kNoFile) {
      std::memcpy(path, name, std::strlen(name) + 1);
      return file;
    }
    if (!taken) return kNoFile;
  }
  return kNoFile;
}

size_t FolderLength(const char* path) {
  size_t length = 0;
  for (size_t i = 0; path[i] != 0; ++i)
    if (path[i] == '/' || path[i] == '\\') length = i + 1;
  return length;
}

bool FindTemporaries(const char* folder, const char* prefix, void (*each)(void* context, const Leftover& found),
                     void* context) {
  Found f;
  const bool listed = List(folder, prefix, f);
  const NameList& names = f.temporaries;
  for (size_t at = 0; at < names.used; at += std::strlen(names.names + at) + 1) each(context, Describe(f, names.names + at));
  Free(f);
  return listed;
}

uint32_t RemoveLeftovers(const char* folder, const char* prefix) {
  Found f;
  uint32_t removed = 0;
  if (List(folder, prefix, f)) {
    const NameList& names = f.temporaries;
    for (size_t at = 0; at < names.used; at += std::strlen(names.names + at) + 1) {
      const Leftover found = Describe(f, names.names + at);
      char path[kTemporaryPathMax];
      if (found.gone && !found.needed && Joined(path, sizeof path, folder, found.name) && PlatFileDelete(path))
        ++removed;
    }
  }
  Free(f);
  return removed;
}

namespace {

// The folder part of path into folder (kTemporaryPathMax); answers its
// length, or -1 when it does not fit.
int FolderOf(const char* path, char* folder) {
  const size_t length = FolderLength(path);
  if (length >= kTemporaryPathMax) return -1;
  std::memcpy(folder, path, length);
  folder[length] = 0;
  return static_cast<int>(length);
}

}  // namespace

uint32_t RemoveLeftoversBeside(const char* path) {
  char folder[kTemporaryPathMax], prefix[kTemporaryPathMax];
  const int length = FolderOf(path, folder);
  return length >= 0 && Joined(prefix, sizeof prefix, path + length, kMark) ? RemoveLeftovers(folder, prefix) : 0;
}

uint32_t RemoveLeftoversNear(const char* path) {
  char folder[kTemporaryPathMax];
  return FolderOf(path, folder) >= 0 ? RemoveLeftovers(folder, nullptr) : 0;
}
