// Runs ExportMemo over every memo field of a small table against a memo file
// made of the fuzzed bytes. The first byte picks the memo kind; the next 16
// give the block numbers of four records; the rest is the memo file. Table,
// memo file and output are files of the in-memory volume; an output file
// must stand exactly when the copy was complete.
#include <cstdint>
#include <cstring>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/memo_file.h"
#include "memory_volume.h"

namespace {

// A 0x30/0x83/0x8B table of four records with one 4-byte M field.
size_t TableImage(uint8_t version, const uint8_t blocks[16], uint8_t* out) {
  std::memset(out, 0, 32 + 32 + 1 + 4 * 5);
  out[0] = version;
  out[4] = 4;
  out[8] = 65;
  out[10] = 5;
  std::memcpy(out + 32, "NOTE", 4);
  out[32 + 11] = 'M';
  out[32 + 16] = 4;
  out[64] = 0x0D;
  for (int r = 0; r < 4; ++r) {
    out[65 + 5 * r] = ' ';
    std::memcpy(out + 65 + 5 * r + 1, blocks + 4 * r, 4);
  }
  return 65 + 4 * 5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  static constexpr uint8_t kVersions[3] = {0x83, 0x8B, 0x30};
  uint8_t version = kVersions[data[0] % 3];
  uint8_t image[128];
  MemoryVolume volume;
  volume.Put("m.dbf", MemoryVolume::Bytes(image, image + TableImage(version, data + 1, image)));
  volume.Put(version == 0x30 ? "m.FPT" : "m.DBT", MemoryVolume::Bytes(data + 17, data + size));

  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable table;
  if (!OpenFailed(OpenTable(table, "m.dbf", 1))) {
    OpenMemo(table, "m.dbf", nullptr);
    for (uint32_t n = 1; n <= 4 && ReadRecord(table, n) == kRecordOk; ++n) {
      uint32_t block = 0;
      PlatFileDelete("m.out");
      int code = ExportMemo(table, "m.out", &block);
      if (code != kMemoDone && code != kMemoNoBlock && code != kMemoNoFile && code != kMemoBad) __builtin_trap();
      // Only a complete copy leaves an output file behind.
      if (volume.Has("m.out") != (code == kMemoDone)) __builtin_trap();
    }
  }
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
