// Opens a table made of the fuzzed bytes and renders every field of every
// record (up to a bound) as text, edit text and type text. The table is a
// file of the in-memory volume: no input touches a disk.
#include <cstdint>
#include <cstring>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "memory_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryVolume volume;
  volume.Put("t.dbf", MemoryVolume::Bytes(data, data + size));
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable table;
  int code = OpenTable(table, "t.dbf", 1);
  if (!OpenFailed(code)) {
    char text[kFieldTextSize];
    char edit[kEditTextSize];
    char type[kTypeTextSize];
    uint32_t last = table.header.recordCount < 300 ? table.header.recordCount : 300;
    for (uint32_t n = 1; n <= last && ReadRecord(table, n) == kRecordOk; ++n) {
      for (table.currentField = table.firstField; table.currentField != nullptr;
           table.currentField = table.currentField->next) {
        // Each length is taken before its text is measured.
        const uint32_t length = FieldText(table, text, true);
        if (length != std::strlen(text)) __builtin_trap();
        const uint32_t editLength = FieldEditText(table, edit);
        if (editLength != std::strlen(edit)) __builtin_trap();
        FieldTypeText(table, type);
        FieldDisplayWidth(table);
        IsFieldBlank(table);
        FieldTotal total{};
        AddFieldToTotal(table, &total);
      }
    }
  }
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
