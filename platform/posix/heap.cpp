// The run heap on POSIX: every block is its own zero-filled malloc block, so
// AddressSanitizer sees each one, chained behind a small header so that
// destroying the heap frees what is left. Under ASan the header is poisoned
// while the caller holds the block. A null heap or block is ignored.
#include <cstdlib>

#include "platform/fault_seam.h"
#include "platform/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define TABULOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABULOR_ASAN 1
#endif
#endif
#if defined(TABULOR_ASAN)
#include <sanitizer/asan_interface.h>
#define HIDE_HEADER(h) ASAN_POISON_MEMORY_REGION((h), sizeof(BlockHeader))
#define SHOW_HEADER(h) ASAN_UNPOISON_MEMORY_REGION((h), sizeof(BlockHeader))
#else
#define HIDE_HEADER(h) ((void)(h))
#define SHOW_HEADER(h) ((void)(h))
#endif

struct BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  PlatHeapState* owner;
  size_t size;  // keeps the payload 16-byte aligned and is handy in a debugger
};

struct PlatHeapState {
  BlockHeader* first;
};

static_assert(sizeof(BlockHeader) % 16 == 0);

PlatHeap PlatHeapCreate(size_t /*initialSize: blocks come from malloc*/) {
  if (PlatFaultCheck(kFaultAlloc) != FaultAction::kNone) return nullptr;
  return static_cast<PlatHeap>(std::calloc(1, sizeof(PlatHeapState)));
}

void* PlatHeapAlloc(PlatHeap heap, size_t size) {
  if (heap == nullptr || size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  if (PlatFaultCheck(kFaultAlloc) != FaultAction::kNone) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
  if (header == nullptr) return nullptr;
  header->owner = heap;
  header->size = size;
  header->next = heap->first;
  if (heap->first != nullptr) {
    SHOW_HEADER(heap->first);
    heap->first->prev = header;
    HIDE_HEADER(heap->first);
  }
  heap->first = header;
  HIDE_HEADER(header);
  return header + 1;
}

void PlatHeapFree(PlatHeap heap, void* block) {
  if (heap == nullptr || block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  SHOW_HEADER(header);
  if (header->owner != heap) {  // not ours: leave it alone
    HIDE_HEADER(header);
    return;
  }
  if (header->prev != nullptr) {
    SHOW_HEADER(header->prev);
    header->prev->next = header->next;
    HIDE_HEADER(header->prev);
  } else {
    heap->first = header->next;
  }
  if (header->next != nullptr) {
    SHOW_HEADER(header->next);
    header->next->prev = header->prev;
    HIDE_HEADER(header->next);
  }
  header->owner = nullptr;
  std::free(header);
}

void PlatHeapDestroy(PlatHeap heap) {
  if (heap == nullptr) return;
  for (BlockHeader* header = heap->first; header != nullptr;) {
    SHOW_HEADER(header);
    BlockHeader* next = header->next;
    std::free(header);
    header = next;
  }
  std::free(heap);
}
