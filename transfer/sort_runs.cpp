// Run sort and merge of fixed-size entries. Runs are written one after the
// other into a spill file; after p merge passes every run but the last holds
// runCapacity * fanIn^p entries, so run boundaries are computed rather
// than stored. A merge keeps one small buffer per input run and a tournament
// tree of the inputs by their current entry.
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
  uint64_t prefix;  // the current entry's first 8 bytes, big-endian
  bool done;        // the run is used up
};

namespace {

bool Fail(SortRuns& s, int code) {
  if (s.error == kSortOk) s.error = code;
  return false;
}

// An input or output failure of spill file `name`.
bool FailFile(SortRuns& s, const char* name, bool diskFull) {
  if (s.error == kSortOk) {
    std::snprintf(s.failedFile, sizeof s.failedFile, "%s", name);
    s.diskFull = diskFull;
  }
  return Fail(s, kSortIoError);
}

bool OpenSpillFiles(SortRuns& s) {
  for (int f = 0; f < 2; ++f) {
    // Random access: the merge reads its inputs tens of kilobytes at a time
    // from many places, straight into their buffers; a read-ahead window would
    // only copy every byte once more.
    s.spill[f] = CreateTemporary(s.besidePath, "s", kFileRead | kFileWrite | kRandomAccess | kOwnBlocks, s.spillName[f]);
    // None made: the file it was to stand beside names the place.
    if (s.spill[f] == kNoFile) return FailFile(s, s.besidePath, false);
  }
  return true;
}

// The first 8 bytes as a big-endian word (zeros past a shorter entry).
uint64_t Prefix(const uint8_t* entry, uint32_t size) {
  uint8_t bytes[8] = {};
  std::memcpy(bytes, entry, size < 8 ? size : 8);
  uint64_t x;
  std::memcpy(&x, bytes, 8);
  return __builtin_bswap64(x);
}

// Entries shorter than 8 bytes are wholly in their prefixes.
uint32_t RestBytes(const SortRuns& s) { return s.entrySize > 8 ? s.entrySize - 8 : 0; }

// Orders items of equal prefix by the bytes after it. The radix passes kept
// them in the order they came, which callers adding entries in their order
// (a record number after the key) make the right one: a group already in
// order costs one comparison per item.
void OrderEqualPrefixes(SortItem* items, uint32_t count, uint32_t rest) {
  auto before = [rest](const SortItem& a, const SortItem& b) {
    return std::memcmp(a.entry + 8, b.entry + 8, rest) < 0;
  };
  for (uint32_t first = 0; first < count;) {
    uint32_t last = first + 1;
    while (last < count && items[last].prefix == items[first].prefix) ++last;
    if (last - first > 1 && !std::is_sorted(items + first, items + last, before))
      std::sort(items + first, items + last, before);
    first = last;
  }
}

// Sorts the run by the prefixes, a byte at a time from the lowest (a stable
// radix sort between s.order and s.scratch; a byte the same in every prefix
// takes no pass), then by the rest of the entries where prefixes are equal.
void SortRun(SortRuns& s) {
  const uint32_t size = s.entrySize;
  const uint32_t count = s.used;
  uint32_t counts[8][256] = {};
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = s.run + static_cast<size_t>(i) * size;
    const uint64_t prefix = Prefix(entry, size);
    s.order[i] = {prefix, entry};
    for (int d = 0; d < 8; ++d) ++counts[d][(prefix >> (8 * d)) & 0xFF];
  }
  for (int d = 0; d < 8; ++d) {
    uint32_t* bucket = counts[d];
    if (count == 0 || bucket[(s.order[0].prefix >> (8 * d)) & 0xFF] == count) continue;
    uint32_t at = 0;
    for (int b = 0; b < 256; ++b) {
      const uint32_t n = bucket[b];
      bucket[b] = at;
      at += n;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const SortItem item = s.order[i];
      s.scratch[bucket[(item.prefix >> (8 * d)) & 0xFF]++] = item;
    }
    std::swap(s.order, s.scratch);
  }
  if (RestBytes(s) != 0) OrderEqualPrefixes(s.order, count, RestBytes(s));
}

bool StartWriting(SortRuns& s, int file) {
  if (!PlatFileSeek(s.spill[file], 0, kSeekBegin, nullptr)) return FailFile(s, s.spillName[file], false);
  WriterBegin(s.writer, s.spill[file]);
  s.writing = true;
  s.writingFile = file;
  return s.writer.error == kWriterOk || Fail(s, kSortNoMemory);
}

bool WriterFailed(SortRuns& s) { return FailFile(s, s.spillName[s.writingFile], s.writer.diskFull); }

bool StopWriting(SortRuns& s) {
  s.writing = false;
  return WriterFinish(s.writer) == kWriterOk || WriterFailed(s);
}

bool SpillRun(SortRuns& s) {
  if (!s.writing && (!OpenSpillFiles(s) || !StartWriting(s, 0))) return false;
  SortRun(s);
  for (uint32_t i = 0; i < s.used; ++i) WriterPut(s.writer, s.order[i].entry, s.entrySize);
  s.spilled += s.used;
  s.used = 0;
  return s.writer.error == kWriterOk || WriterFailed(s);
}

const uint8_t* Current(const SortRuns& s, uint32_t input) {
  const MergeInput& in = s.inputs[input];
  return in.buffer + in.pos;
}

// True when input a's current entry comes before input b's; a used-up input
// comes after every other. A used-up input's prefix is the highest, so that
// the done flags are looked at only between equal prefixes.
bool Beats(const SortRuns& s, uint32_t a, uint32_t b) {
  const MergeInput& x = s.inputs[a];
  const MergeInput& y = s.inputs[b];
  if (x.prefix != y.prefix) return x.prefix < y.prefix;
  if (x.done || y.done) return !x.done;
  return RestBytes(s) != 0 && std::memcmp(Current(s, a) + 8, Current(s, b) + 8, RestBytes(s)) < 0;
}

// The input's current entry became another one.
void TakePrefix(const SortRuns& s, MergeInput& in) {
  in.prefix = in.done ? ~uint64_t{0} : Prefix(in.buffer + in.pos, s.entrySize);
}

// The merge is a tournament of losers: node n (1 ... leaves - 1) holds the
// input that lost there with its prefix beside it, node 0 the winner, and
// leaf j sits below node (j + leaves) / 2. A new entry of the winner replays
// its path only: one comparison per level, on the prefixes kept in the nodes
// unless they are equal, and the node rewritten either way (no branch on
// the outcome).
// a when c holds, else b, through a mask: the outcome of a comparison of
// prefixes is a coin toss that a branch would mispredict half the time.
template <typename T>
T Pick(bool c, T a, T b) {
  const T mask = T{0} - static_cast<T>(c);
  return (a & mask) | (b & ~mask);
}

void Replay(SortRuns& s, uint32_t input) {
  uint32_t winner = input;
  uint64_t prefix = s.inputs[input].prefix;
  for (uint32_t n = (input + s.leaves) / 2; n >= 1; n /= 2) {
    const uint32_t node = s.tree[n];
    const uint64_t nodePrefix = s.treePrefix[n];
    bool nodeWins = nodePrefix < prefix;
    if (nodePrefix == prefix) nodeWins = Beats(s, node, winner);
    s.tree[n] = Pick(nodeWins, winner, node);
    s.treePrefix[n] = Pick(nodeWins, prefix, nodePrefix);
    winner = Pick(nodeWins, node, winner);
    prefix = Pick(nodeWins, nodePrefix, prefix);
  }
  s.tree[0] = winner;
}

void BuildTree(SortRuns& s) {
  const uint32_t k = s.leaves;
  uint32_t* winners = s.tree + s.fanIn;  // 2 * fanIn scratch nodes
  for (uint32_t j = 0; j < k; ++j) winners[k + j] = j;
  for (uint32_t n = k - 1; n >= 1; --n) {
    const uint32_t left = winners[2 * n], right = winners[2 * n + 1];
    const bool leftWins = Beats(s, left, right);
    winners[n] = leftWins ? left : right;
    s.tree[n] = leftWins ? right : left;
    s.treePrefix[n] = s.inputs[s.tree[n]].prefix;
  }
  s.tree[0] = k > 1 ? winners[1] : 0;
}

// Buffers the next entries of an input; false when the run is used up (or
// on a read failure, which sets the error).
bool Refill(SortRuns& s, MergeInput& in) {
  in.pos = 0;
  in.length = 0;
  if (in.at >= in.end) return false;
  const uint64_t left = in.end - in.at;
  const uint32_t size = left < s.inputBytes ? static_cast<uint32_t>(left) : s.inputBytes;
  if (!ReadAllAt(s.spill[s.current], in.at, in.buffer, size)) return FailFile(s, s.spillName[s.current], false);
  in.at += size;
  in.length = size;
  return true;
}

// Merges runs [first, last) of the current spill file.
void StartMerge(SortRuns& s, uint64_t first, uint64_t last) {
  s.leaves = static_cast<uint32_t>(last - first);
  s.advancePending = false;
  const uint64_t entryBytes = s.entrySize;
  for (uint32_t j = 0; j < s.leaves; ++j) {
    MergeInput& in = s.inputs[j];
    in.buffer = s.inputArea + static_cast<size_t>(j) * s.inputBytes;
    in.at = (first + j) * s.spillRunLength * entryBytes;
    in.end = std::min<uint64_t>((first + j + 1) * s.spillRunLength, s.spilled) * entryBytes;
    in.done = !Refill(s, in);
    TakePrefix(s, in);
  }
  if (s.leaves > 0) BuildTree(s);
}

const uint8_t* MergeNext(SortRuns& s) {
  if (s.leaves == 0 || s.error != kSortOk) return nullptr;
  if (s.advancePending) {
    s.advancePending = false;
    const uint32_t winner = s.tree[0];
    MergeInput& in = s.inputs[winner];
    in.pos += s.entrySize;
    if (in.pos >= in.length) in.done = !Refill(s, in);
    if (s.error != kSortOk) return nullptr;
    TakePrefix(s, in);
    Replay(s, winner);
  }
  if (s.inputs[s.tree[0]].done) return nullptr;
  s.advancePending = true;
  return Current(s, s.tree[0]);
}

uint64_t RunCount(const SortRuns& s) { return (s.spilled + s.spillRunLength - 1) / s.spillRunLength; }

// The runs one merge takes: as many as the runs, while each input gets
// kInputLeastBytes (and two entries) of the budget.
uint32_t FanIn(uint64_t runs, uint32_t entrySize, uint64_t budget) {
  const uint64_t bytes = budget > kMergeLeastBytes ? budget : kMergeLeastBytes;
  const uint64_t least = std::max<uint64_t>(kInputLeastBytes, 2ull * entrySize);
  const uint64_t fits = bytes / least;
  return static_cast<uint32_t>(std::clamp<uint64_t>(std::min(runs, fits), 2, kMergeFanInMax));
}

// One pass: groups of fanIn runs of the current file become one run each in
// the other file.
bool MergePass(SortRuns& s) {
  const int target = 1 - s.current;
  if (!StartWriting(s, target)) return false;
  const uint64_t runs = RunCount(s);
  for (uint64_t first = 0; first < runs && s.error == kSortOk; first += s.fanIn) {
    StartMerge(s, first, std::min<uint64_t>(first + s.fanIn, runs));
    while (const uint8_t* entry = MergeNext(s)) {
      WriterPut(s.writer, entry, s.entrySize);
      if (++s.pending < s.stepEvery) continue;
      s.pending = 0;
      if (JobStep(s.progress, s.stepEvery)) Fail(s, kSortStopped);
    }
  }
  if (!StopWriting(s) || s.error != kSortOk) return false;
  s.current = target;
  s.spillRunLength *= s.fanIn;
  return true;
}

}  // namespace

uint32_t MergePassesFor(uint64_t entries, uint32_t entrySize, uint32_t runCapacity, uint64_t budget) {
  if (runCapacity == 0 || entries <= runCapacity) return 0;
  uint64_t runs = (entries + runCapacity - 1) / runCapacity;
  const uint32_t fanIn = FanIn(runs, entrySize, budget);
  uint32_t passes = 0;
  for (; runs > fanIn; ++passes) runs = (runs + fanIn - 1) / fanIn;
  return passes;
}

int SortBegin(SortRuns& s, uint32_t entrySize, uint32_t runCapacity, uint64_t budget, const char* besidePath) {
  s = SortRuns{};
  s.spill[0] = s.spill[1] = kNoFile;
  s.entrySize = entrySize;
  s.mergeBytes = budget > kMergeLeastBytes ? budget : kMergeLeastBytes;
  s.runCapacity = runCapacity > 0 ? runCapacity : 1;
  s.run = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(s.runCapacity) * entrySize));
  s.order = static_cast<SortItem*>(EngineAlloc(sizeof(SortItem) * s.runCapacity));
  s.scratch = static_cast<SortItem*>(EngineAlloc(sizeof(SortItem) * s.runCapacity));
  if (s.run == nullptr || s.order == nullptr || s.scratch == nullptr) return Fail(s, kSortNoMemory), s.error;
  std::snprintf(s.besidePath, sizeof s.besidePath, "%s", besidePath);
  return kSortOk;
}

uint8_t* SortNextSlot(SortRuns& s) {
  if (s.error != kSortOk) return nullptr;
  if (s.used == s.runCapacity && !SpillRun(s)) return nullptr;
  return s.run + static_cast<size_t>(s.used) * s.entrySize;
}

void SortAdded(SortRuns& s) {
  ++s.used;
  ++s.total;
}

int SortFinish(SortRuns& s, const JobProgress* progress, uint32_t stepEvery) {
  if (s.error != kSortOk) return s.error;
  s.progress = progress;
  s.stepEvery = stepEvery > 0 ? stepEvery : 1;
  s.pending = 0;
  if (!s.writing) {
    SortRun(s);
    s.next = 0;
    return kSortOk;
  }
  if (!SpillRun(s) || !StopWriting(s)) return s.error;
  // The run's memory goes to the merge's buffers.
  EngineFree(s.run);
  EngineFree(s.order);
  EngineFree(s.scratch);
  s.run = nullptr;
  s.order = nullptr;
  s.scratch = nullptr;
  s.spillRunLength = s.runCapacity;
  s.fanIn = FanIn(RunCount(s), s.entrySize, s.mergeBytes);
  s.inputBytes = static_cast<uint32_t>(std::max<uint64_t>(s.mergeBytes / s.fanIn / s.entrySize, 2)) * s.entrySize;
  s.inputs = static_cast<MergeInput*>(EngineAlloc(sizeof(MergeInput) * s.fanIn));
  s.inputArea = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(s.inputBytes) * s.fanIn));
  s.tree = static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * 3 * s.fanIn));
  s.treePrefix = static_cast<uint64_t*>(EngineAlloc(sizeof(uint64_t) * s.fanIn));
  if (s.inputs == nullptr || s.inputArea == nullptr || s.tree == nullptr || s.treePrefix == nullptr) return Fail(s, kSortNoMemory), s.error;
  while (RunCount(s) > s.fanIn)
    if (!MergePass(s)) return s.error;
  StartMerge(s, 0, RunCount(s));
  return s.error;
}

const uint8_t* SortNext(SortRuns& s) {
  if (s.error != kSortOk) return nullptr;
  if (s.inputs == nullptr) return s.next < s.used ? s.order[s.next++].entry : nullptr;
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
  EngineFree(s.scratch);
  EngineFree(s.inputs);
  EngineFree(s.inputArea);
  EngineFree(s.tree);
  EngineFree(s.treePrefix);
  s = SortRuns{};
  s.spill[0] = s.spill[1] = kNoFile;
}
