// Reads fuzzed bytes as the plug-in's command text (after its prefix), with
// the host's Unquote as the real host has it: the switches set only their
// bits, and the file's name and the export name are terminated paths.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/engine_heap.h"
#include "hosts/core/standard_functions.h"
#include "run/browse_run.h"
#include "shell/host_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool filled = (StandardFunctionsFill(&hostFunctions), true);
  (void)filled;
  const std::string text(reinterpret_cast<const char*>(data), size);
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  Browser* b = NewBrowser();
  if (b != nullptr) {
    ParseCommandLine(*b, text.c_str());
    if (b->flags & ~(TableCodePage | ShowRecNum | ShowMemoFull)) __builtin_trap();
    if (b->readOnly > 1) __builtin_trap();
    if (std::memchr(b->fileName, 0, sizeof b->fileName) == nullptr) __builtin_trap();
    ExportBaseName(*b);
    if (std::memchr(b->exportName, 0, sizeof b->exportName) == nullptr) __builtin_trap();
    if (std::strncmp(b->exportName, b->fileName, std::strlen(b->exportName)) != 0) __builtin_trap();
  }
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
