// The current run heap of the engine (one thread, one run at a time).
#include "engine/engine_heap.h"

#include "engine/local_time.h"

namespace {
PlatHeap engineHeap = nullptr;
size_t bytesTaken = 0;
size_t blocksHeld = 0;
}

void SetEngineHeap(PlatHeap heap) {
  engineHeap = heap;
  bytesTaken = 0;
  blocksHeld = 0;
  ForgetLocalTimes();  // its table was run memory; a new run reads the zone afresh
}

void* EngineAlloc(size_t size) {
  if (engineHeap == nullptr || size > SIZE_MAX - 7) return nullptr;
  const size_t rounded = (size + 7) & ~size_t{7};
  void* block = PlatHeapAlloc(engineHeap, rounded);
  if (block != nullptr) {
    bytesTaken += rounded;
    ++blocksHeld;
  }
  return block;
}

size_t EngineBytesTaken() { return bytesTaken; }

size_t EngineBlocksHeld() { return blocksHeld; }

void EngineFree(void* block) {
  if (block == nullptr || engineHeap == nullptr) return;
  PlatHeapFree(engineHeap, block);
  --blocksHeld;
}
