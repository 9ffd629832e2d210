// Crash cut-offs on the in-memory volume. A writer runs on a volume that
// holds the files before it, with the volume's crash model (a page cache,
// memory_volume.h) taking at every cut-off the states a crash there could
// leave. A check gets each state after the volume is gone and reads it back
// with the engine (ReadTable) as the next run would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "memory_volume.h"
#include "table_bytes.h"

using Files = MemoryVolume::Files;
using CrashModel = MemoryVolume::CrashModel;

// Both modes of the model: a prefix of each file's unflushed changes, and
// any of its whole 512-byte blocks.
extern const std::vector<CrashModel> kEveryCrashModel;

// Runs run once for each mode, and calls check(left, end) once for every
// distinct state a crash could leave; end tells the states of the last
// cut-off (the crash came after the writer had done all). Answers the number
// of cut-offs of the first mode. prepare, when given, runs on the volume
// first, before any cut-off is taken (what a run did before the writer under
// test began).
uint32_t EveryCrash(const Files& before, const std::function<void()>& run,
                    const std::function<void(const Files& left, bool end)>& check,
                    const std::vector<CrashModel>& models = kEveryCrashModel,
                    const std::function<void()>& prepare = nullptr);

// The paths of files that are not named in keep.
std::vector<std::string> Strays(const Files& files, const std::vector<std::string>& keep);

// A table as the engine reads it back from files.
struct TableRead {
  int open = -1;               // OpenTable's code
  DbfHeader header;            // as read (when the open got that far)
  std::vector<Bytes> records;  // every counted record, in order
  bool readError = false;      // a counted record could not be read
  // The text of each record's first memo field: "" when it has none,
  // "code N" when ExportMemo answered N. Empty without a memo file.
  std::vector<std::string> memos;
  uint64_t memoSize = 0;  // bytes of the memo file, 0 without one
};
// Opens path in a volume holding files (its memo file by list, as OpenMemo
// takes it) and reads every record and memo.
TableRead ReadTable(const Files& files, const std::string& path, const char* memoList = nullptr);
