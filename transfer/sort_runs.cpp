// Run sort and merge of fixed-size entries. Runs are written one after the
// other into a spill file; after p merge passes every run but the last holds
// runCapacity * kMergeFanIn^p entries, so run boundaries are computed rather
// than stored. A merge keeps one small buffer per input run and a binary heap
// of the inputs by their current entry.
#include "transfer/sort_runs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"

struct MergeInput {
  uint64_t at;      // file offset of the next byte of the run not yet buffered
  uint64_t end;     // file offset where the run ends
  uint8_t* buffer;  // inputBytes
  uint32_t length;  // bytes in buffer
  uint32_t pos;     // offset of the current entry in buffer
};

namespace {

bool Fail(SortRuns& s, int code) {
  if (s.error == kSortOk) s.error = code;
  return false;
}

bool OpenSpillFiles(SortRuns& s) {
  int n = 0;
  for (int f = 0; f < 2; ++f) {
    for (;; ++n) {
      if (n == 100) return Fail(s, kSortIoError);
      const int length = std::snprintf(s.spillName[f], kRewritePathMax, "%s.~s%d", s.besidePath, n);
      if (length < 0 || length >= kRewritePathMax) return Fail(s, kSortIoError);
      if (!PlatFileExists(s.spillName[f])) break;
    }
    ++n;
    s.spill[f] = PlatFileOpen(s.spillName[f], kFileRead | kFileWrite | kCreateAlways | kSequentialScan);
    if (s.spill[f] == kNoFile) {
      s.spillName[f][0] = 0;
      return Fail(s, kSortIoError);
    }
  }
  return true;
}

void SortRun(SortRuns& s) {
  for (uint32_t i = 0; i < s.used; ++i) s.order[i] = s.run + static_cast<size_t>(i) * s.entrySize;
  const uint32_t size = s.entrySize;
  std::sort(s.order, s.order + s.used,
            [size](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, size) < 0; });
}

bool StartWriting(SortRuns& s, int file) {
  if (!PlatFileSeek(s.spill[file], 0, kSeekBegin, nullptr)) return Fail(s, kSortIoError);
  WriterBegin(s.writer, s.spill[file]);
  s.writing = true;
  return s.writer.error == kWriterOk || Fail(s, kSortNoMemory);
}

bool StopWriting(SortRuns& s) {
  s.writing = false;
  return WriterFinish(s.writer) == kWriterOk || Fail(s, kSortIoError);
}

bool SpillRun(SortRuns& s) {
  if (!s.writing && (!OpenSpillFiles(s) || !StartWriting(s, 0))) return false;
  SortRun(s);
  for (uint32_t i = 0; i < s.used; ++i) WriterPut(s.writer, s.order[i], s.entrySize);
  s.spilled += s.used;
  s.used = 0;
  return s.writer.error == kWriterOk || Fail(s, kSortIoError);
}

const uint8_t* Current(const SortRuns& s, uint32_t input) {
  const MergeInput& in = s.inputs[input];
  return in.buffer + in.pos;
}

bool Less(const SortRuns& s, uint32_t a, uint32_t b) {
  return std::memcmp(Current(s, a), Current(s, b), s.entrySize) < 0;
}

void SiftDown(SortRuns& s, uint32_t i) {
  for (;;) {
    uint32_t least = i;
    const uint32_t left = 2 * i + 1, right = left + 1;
    if (left < s.heapSize && Less(s, s.heap[left], s.heap[least])) least = left;
    if (right < s.heapSize && Less(s, s.heap[right], s.heap[least])) least = right;
    if (least == i) return;
    std::swap(s.heap[i], s.heap[least]);
    i = least;
  }
}

void SiftUp(SortRuns& s, uint32_t i) {
  while (i > 0 && Less(s, s.heap[i], s.heap[(i - 1) / 2])) {
    std::swap(s.heap[i], s.heap[(i - 1) / 2]);
    i = (i - 1) / 2;
  }
}

// Buffers the next entries of an input; false when the run is used up (or
// on a read failure, which sets the error).
bool Refill(SortRuns& s, MergeInput& in) {
  in.pos = 0;
  in.length = 0;
  if (in.at >= in.end) return false;
  const uint64_t left = in.end - in.at;
  const uint32_t size = left < s.inputBytes ? static_cast<uint32_t>(left) : s.inputBytes;
  if (!ReadAllAt(s.spill[s.current], in.at, in.buffer, size)) return Fail(s, kSortIoError);
  in.at += size;
  in.length = size;
  return true;
}

// Merges runs [first, last) of the current spill file.
void StartMerge(SortRuns& s, uint64_t first, uint64_t last) {
  s.heapSize = 0;
  s.advancePending = false;
  const uint64_t entryBytes = s.entrySize;
  for (uint64_t r = first; r < last && s.error == kSortOk; ++r) {
    MergeInput& in = s.inputs[r - first];
    in.buffer = s.inputArea + static_cast<size_t>(r - first) * s.inputBytes;
    in.at = r * s.spillRunLength * entryBytes;
    in.end = std::min<uint64_t>((r + 1) * s.spillRunLength, s.spilled) * entryBytes;
    if (!Refill(s, in)) continue;
    s.heap[s.heapSize] = static_cast<uint32_t>(r - first);
    SiftUp(s, s.heapSize++);
  }
}

const uint8_t* MergeNext(SortRuns& s) {
  if (s.advancePending) {
    s.advancePending = false;
    MergeInput& in = s.inputs[s.heap[0]];
    in.pos += s.entrySize;
    if (in.pos >= in.length && !Refill(s, in)) s.heap[0] = s.heap[--s.heapSize];
    if (s.error != kSortOk) return nullptr;
    SiftDown(s, 0);
  }
  if (s.heapSize == 0) return nullptr;
  s.advancePending = true;
  return Current(s, s.heap[0]);
}

uint64_t RunCount(const SortRuns& s) { return (s.spilled + s.spillRunLength - 1) / s.spillRunLength; }

// One pass: groups of kMergeFanIn runs of the current file become one run
// each in the other file.
bool MergePass(SortRuns& s) {
  const int target = 1 - s.current;
  if (!StartWriting(s, target)) return false;
  const uint64_t runs = RunCount(s);
  for (uint64_t first = 0; first < runs && s.error == kSortOk; first += kMergeFanIn) {
    StartMerge(s, first, std::min<uint64_t>(first + kMergeFanIn, runs));
    while (const uint8_t* entry = MergeNext(s)) WriterPut(s.writer, entry, s.entrySize);
  }
  if (!StopWriting(s) || s.error != kSortOk) return false;
  s.current = target;
  s.spillRunLength *= kMergeFanIn;
  return true;
}

}  // namespace

int SortBegin(SortRuns& s, uint32_t entrySize, uint32_t runCapacity, const char* besidePath) {
  s = SortRuns{};
  s.spill[0] = s.spill[1] = kNoFile;
  s.entrySize = entrySize;
  s.runCapacity = runCapacity > 0 ? runCapacity : 1;
  s.run = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(s.runCapacity) * entrySize));
  s.order = static_cast<uint8_t**>(EngineAlloc(sizeof(uint8_t*) * s.runCapacity));
  if (s.run == nullptr || s.order == nullptr) return Fail(s, kSortNoMemory), s.error;
  std::snprintf(s.besidePath, sizeof s.besidePath, "%s", besidePath);
  return kSortOk;
}

int SortAdd(SortRuns& s, const uint8_t* entry) {
  if (s.error != kSortOk) return s.error;
  if (s.used == s.runCapacity && !SpillRun(s)) return s.error;
  std::memcpy(s.run + static_cast<size_t>(s.used) * s.entrySize, entry, s.entrySize);
  ++s.used;
  ++s.total;
  return kSortOk;
}

int SortFinish(SortRuns& s) {
  if (s.error != kSortOk) return s.error;
  if (!s.writing) {
    SortRun(s);
    s.next = 0;
    return kSortOk;
  }
  if (!SpillRun(s) || !StopWriting(s)) return s.error;
  s.spillRunLength = s.runCapacity;
  s.inputBytes = std::max(kMergeBufferBytes / kMergeFanIn / s.entrySize, 1u) * s.entrySize;
  s.inputs = static_cast<MergeInput*>(EngineAlloc(sizeof(MergeInput) * kMergeFanIn));
  s.inputArea = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(s.inputBytes) * kMergeFanIn));
  s.heap = static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * kMergeFanIn));
  if (s.inputs == nullptr || s.inputArea == nullptr || s.heap == nullptr) return Fail(s, kSortNoMemory), s.error;
  while (RunCount(s) > kMergeFanIn)
    if (!MergePass(s)) return s.error;
  StartMerge(s, 0, RunCount(s));
  return s.error;
}

const uint8_t* SortNext(SortRuns& s) {
  if (s.error != kSortOk) return nullptr;
  if (s.inputs == nullptr) return s.next < s.used ? s.order[s.next++] : nullptr;
  return MergeNext(s);
}

void SortEnd(SortRuns& s) {
  if (s.writing) WriterFinish(s.writer);
  for (int f = 0; f < 2; ++f) {
    if (s.spill[f] == kNoFile) continue;
    PlatFileClose(s.spill[f]);
    PlatFileDelete(s.spillName[f]);
  }
  EngineFree(s.run);
  EngineFree(s.order);
  EngineFree(s.inputs);
  EngineFree(s.inputArea);
  EngineFree(s.heap);
  s = SortRuns{};
  s.spill[0] = s.spill[1] = kNoFile;
}
