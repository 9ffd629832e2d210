// Opens a table with its memo file from one input: the first two bytes give
// the table's length (little-endian, cut to what follows), the table's bytes
// come next and the rest is the memo file, stored under both memo names so
// that the table's version picks its kind. Every record is read (up to a
// bound), every field rendered as text, and every memo exported: an output
// file stands exactly when the copy was complete. Then the memo check runs
// over every record: it finds no more faults than references. All files
// live on the in-memory volume.
#include <cstdint>
#include <cstring>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_check.h"
#include "engine/memo_file.h"
#include "memory_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t tableLength = data[0] | static_cast<size_t>(data[1]) << 8;
  if (tableLength > size - 2) tableLength = size - 2;
  const uint8_t* table = data + 2;
  const uint8_t* memo = table + tableLength;
  MemoryVolume volume;
  volume.Put("c.dbf", MemoryVolume::Bytes(table, memo));
  volume.Put("c.DBT", MemoryVolume::Bytes(memo, data + size));
  volume.Put("c.FPT", MemoryVolume::Bytes(memo, data + size));

  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable t;
  if (!OpenFailed(OpenTable(t, "c.dbf", 1))) {
    OpenMemo(t, "c.dbf", nullptr);
    char text[kFieldTextSize];
    const uint32_t last = t.header.recordCount < 64 ? t.header.recordCount : 64;
    for (uint32_t n = 1; n <= last && ReadRecord(t, n) == kRecordOk; ++n) {
      for (t.currentField = t.firstField; t.currentField != nullptr;
           t.currentField = t.currentField->next) {
        const uint32_t length = FieldText(t, text, true);
        if (length != std::strlen(text)) __builtin_trap();
        if (t.currentField->type != 'M') continue;
        PlatFileDelete("c.out");
        const int code = ExportMemo(t, "c.out", nullptr);
        if (volume.Has("c.out") != (code == kMemoDone)) __builtin_trap();
      }
    }
    MemoCheck check;
    CheckMemos(t, nullptr, &check);
    uint64_t faults = 0;
    for (uint64_t n : check.faults) faults += n;
    if (faults > check.references) __builtin_trap();
  }
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
