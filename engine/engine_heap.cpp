// The current run heap of the engine (one thread, one run at a time).
#include "engine/engine_heap.h"

#include "engine/local_time.h"

namespace {
PlatHeap engineHeap = nullptr;
}

void SetEngineHeap(PlatHeap heap) {
  engineHeap = heap;
  ForgetLocalTimes();  // its table was run memory; a new run reads the zone afresh
}

void* EngineAlloc(size_t size) {
  if (engineHeap == nullptr || size > SIZE_MAX - 7) return nullptr;
  return PlatHeapAlloc(engineHeap, (size + 7) & ~size_t{7});
}

void EngineFree(void* block) {
  if (block != nullptr && engineHeap != nullptr) PlatHeapFree(engineHeap, block);
}
