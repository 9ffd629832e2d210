// Crash cut-offs on the in-memory volume. A writer runs once on a volume that
// holds the files before it, to count its changes (creations, writes,
// deletions, renames, replaces); then once more for every k = 1 … that
// count, with the volume keeping what a crash right after change k would
// leave. A check gets those files after the volume is gone and reads them
// back with the engine (ReadTable) as the next run would.
//
// A change is one call of the volume, whole or not at all: a record write,
// a header write or a replace cut off by a crash is either on the volume
// completely or not at all. A torn write inside one call is not modelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "memory_volume.h"
#include "table_bytes.h"

using Files = MemoryVolume::Files;

// The cut-offs of run: check(left, end) for every change k, end telling that
// k was the last change (the crash came after the writer had done all).
// Answers the number of changes, which is the number of cut-offs run.
uint32_t EveryCrash(const Files& before, const std::function<void()>& run,
                    const std::function<void(const Files& left, bool end)>& check);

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
