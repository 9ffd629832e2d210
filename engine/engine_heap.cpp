// The current run heap of the engine (one thread, one run at a time).
#include "engine/engine_heap.h"

#include "engine/local_time.h"

namespace {
PlatHeap gHeap = nullptr;
}

void SetEngineHeap(PlatHeap heap) {
  gHeap = heap;
  ForgetLocalTimes();  // its table was run memory; a new run reads the zone afresh
}

void* EngineAlloc(size_t size) {
  if (gHeap == nullptr || size > SIZE_MAX - 7) return nullptr;
  return PlatHeapAlloc(gHeap, (size + 7) & ~size_t{7});
}

void EngineFree(void* block) {
  if (block != nullptr && gHeap != nullptr) PlatHeapFree(gHeap, block);
}
