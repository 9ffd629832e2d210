// A journal a run left, from one input, recovered beside a table: the first
// two bytes give the table's length (little-endian, cut to what follows),
// the table's bytes come next, then the memo file's (the next two bytes
// their length), and the rest is the journal. The journal is looked at
// (FindJournal) and recovered both ways; whatever it holds, no write lands
// past the files' ends by more than the journal's own size, and a recovery
// that answers done has removed it. All files live on the in-memory volume.
#include <cstdint>

#include "engine/engine_heap.h"
#include "engine/journal_recovery.h"
#include "memory_volume.h"

namespace {

size_t Length(const uint8_t* at, size_t left) {
  if (left < 2) return 0;
  const size_t length = at[0] | static_cast<size_t>(at[1]) << 8;
  return length > left - 2 ? left - 2 : length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t tableLength = Length(data, size);
  if (size < 2) return 0;
  const uint8_t* table = data + 2;
  const uint8_t* rest = table + tableLength;
  const size_t memoLength = Length(rest, static_cast<size_t>(data + size - rest));
  const uint8_t* memo = rest + (rest + 2 <= data + size ? 2 : 0);
  const uint8_t* journal = memo + memoLength;
  if (journal > data + size) journal = data + size;
  for (int choice : {kRecoverRollBack, kRecoverKeep}) {
    MemoryVolume volume;
    volume.Put("c.dbf", MemoryVolume::Bytes(table, rest));
    volume.Put("c.FPT", MemoryVolume::Bytes(memo, journal));
    volume.Put("c.dbf.~tab-journal", MemoryVolume::Bytes(journal, data + size));
    const uint64_t bound = size + (data + size - journal);
    PlatHeap heap = PlatHeapCreate(0x20000);
    SetEngineHeap(heap);
    JournalFound found;
    if (!FindJournal("c.dbf.~tab-journal", &found)) __builtin_trap();
    const int code = RecoverJournal("c.dbf.~tab-journal", "c.dbf", choice);
    if (code == kRecovered && volume.Has("c.dbf.~tab-journal")) __builtin_trap();
    if (volume.Contents("c.dbf").size() > bound || volume.Contents("c.FPT").size() > bound) __builtin_trap();
    SetEngineHeap(nullptr);
    PlatHeapDestroy(heap);
  }
  return 0;
}
