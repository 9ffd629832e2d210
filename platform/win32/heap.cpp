// The run heap on Windows: a private Win32 heap without serialisation (one
// thread uses it), zero-filled blocks, and HeapDestroy freeing everything.
// A null heap or block is ignored.
#include <windows.h>

#include "platform/fault_seam.h"
#include "platform/platform.h"

namespace {

HANDLE Native(PlatHeap heap) { return reinterpret_cast<HANDLE>(heap); }

}  // namespace

PlatHeap PlatHeapCreate(size_t initialSize) {
  if (PlatFaultCheck(kFaultAlloc) != FaultAction::kNone) return nullptr;
  return reinterpret_cast<PlatHeap>(HeapCreate(HEAP_NO_SERIALIZE, initialSize, 0));
}

void* PlatHeapAlloc(PlatHeap heap, size_t size) {
  if (heap == nullptr) return nullptr;
  if (PlatFaultCheck(kFaultAlloc) != FaultAction::kNone) return nullptr;
  return HeapAlloc(Native(heap), HEAP_ZERO_MEMORY, size);
}

void PlatHeapFree(PlatHeap heap, void* block) {
  if (heap != nullptr && block != nullptr) HeapFree(Native(heap), 0, block);
}

void PlatHeapDestroy(PlatHeap heap) {
  if (heap != nullptr) HeapDestroy(Native(heap));
}
