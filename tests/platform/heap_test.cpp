// The run heap: zero-filled blocks, free in any order, destroy frees what is
// left (the sanitizer build's leak check fails the run otherwise), and each
// block is its own block to AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

TEST(HeapTest, BlocksAreZeroFilledAndDestroyFreesTheRest) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  ASSERT_NE(heap, nullptr);
  std::vector<unsigned char*> blocks;
  for (size_t size : {0, 1, 8, 24, 4096, 100000, 3}) {
    auto* block = static_cast<unsigned char*>(PlatHeapAlloc(heap, size));
    ASSERT_NE(block, nullptr) << size;
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << size;
    std::memset(block, 0xAB, size);  // dirty it, so a reused block would show
    blocks.push_back(block);
  }
  // Free from the middle, the newest and the oldest: the chain must hold.
  PlatHeapFree(heap, blocks[3]);
  PlatHeapFree(heap, blocks.back());
  PlatHeapFree(heap, blocks.front());
  PlatHeapFree(heap, nullptr);
  auto* again = static_cast<unsigned char*>(PlatHeapAlloc(heap, 24));
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(again[i], 0);
  PlatHeapDestroy(heap);
  PlatHeapDestroy(nullptr);
  EXPECT_EQ(PlatHeapAlloc(nullptr, 8), nullptr);
}

TEST(HeapTest, AllocationFaultsFailTheAllocation) {
  PlatHeap heap = PlatHeapCreate(0);
  PlatArmFault(kFaultAlloc, 2, kFaultFailOnce);
  void* first = PlatHeapAlloc(heap, 16);
  void* second = PlatHeapAlloc(heap, 16);
  void* third = PlatHeapAlloc(heap, 16);
  PlatDisarmFaults();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  PlatHeapDestroy(heap);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(HeapDeathTest, AddressSanitizerSeesEachBlock) {
  PlatHeap heap = PlatHeapCreate(0);
  auto* block = static_cast<volatile char*>(PlatHeapAlloc(heap, 40));
  EXPECT_DEATH(block[40] = 1, "heap-buffer-overflow");
  EXPECT_DEATH(block[-1] = 1, "use-after-poison|heap-buffer-overflow");
  PlatHeapDestroy(heap);
}
#endif

}  // namespace
