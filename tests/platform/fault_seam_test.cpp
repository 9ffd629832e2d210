// The fault seam: the k-th call of the armed kind fails or comes up short,
// once or from then on, and the calls are counted from the arming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

using FaultSeamTest = TempFolder;

// Writes five 10-byte chunks; answers what each call gave: -1 failed, else
// the count written.
std::vector<int> WriteFive(PlatFile file) {
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) {
    uint32_t done = 0;
    bool ok = PlatFileWrite(file, "0123456789", 10, &done);
    // A short write still answers true, so it shows up here as a smaller count; only a failed call
    // becomes -1.
    results.push_back(ok ? static_cast<int>(done) : -1);
  }
  return results;
}

TEST_F(FaultSeamTest, TheKthWriteFailsOrComesUpShort) {
  // k counts from 1, and a short call passes half of its bytes, 5 of 10. The size is the sum of
  // what got through: a short second write gives 10 + 5 + 10 + 10 + 10 = 45, and a failed one adds
  // nothing, so 40.
  struct Case {
    uint32_t k;
    int mode;
    std::vector<int> results;
    int64_t size;
  } cases[] = {
      {3, kFaultFailOnce, {10, 10, -1, 10, 10}, 40},
      {3, kFaultFailAfter, {10, 10, -1, -1, -1}, 20},
      {2, kFaultShortOnce, {10, 5, 10, 10, 10}, 45},
      {4, kFaultShortAfter, {10, 10, 10, 5, 5}, 40},
  };
  for (const Case& c : cases) {
    PlatFile file = PlatFileOpen(Path("t.bin").c_str(), kFileWrite | kCreateAlways);
    ASSERT_NE(file, kNoFile);
    PlatArmFault(kFaultWrite, c.k, c.mode);
    EXPECT_EQ(WriteFive(file), c.results) << "mode " << c.mode;
    // The count must be read before PlatDisarmFaults, which sets it back to zero.
    EXPECT_EQ(PlatFaultCalls(kFaultWrite), 5u);
    PlatDisarmFaults();
    int64_t size = 0;
    PlatFileSize(file, &size);
    EXPECT_EQ(size, c.size) << "mode " << c.mode;
    PlatFileClose(file);
  }
}

TEST_F(FaultSeamTest, ReadsSeeksFlushesAndRenamesTrip) {
  Put(Path("a.bin"), Pattern(64));
  PlatFile file = PlatFileOpen(Path("a.bin").c_str(), kFileRead | kFileWrite);
  char buffer[16];
  uint32_t done = 0;
  PlatArmFault(kFaultRead, 1, kFaultShortOnce);
  EXPECT_TRUE(PlatFileRead(file, buffer, 16, &done));
  EXPECT_EQ(done, 8u);
  // Arming again restarts the count, so the read made above is not included and the second read
  // from here is the one that fails.
  PlatArmFault(kFaultRead, 2, kFaultFailOnce);
  EXPECT_TRUE(PlatFileRead(file, buffer, 16, &done));
  EXPECT_FALSE(PlatFileRead(file, buffer, 16, &done));
  // The failed read has to clear the count that the successful read before it left in done.
  EXPECT_EQ(done, 0u);
  PlatArmFault(kFaultSeek, 1, kFaultFailOnce);
  EXPECT_FALSE(PlatFileSeek(file, 0, kSeekBegin, nullptr));
  // The same call works the second time because a fail-once fault is used up when it trips.
  EXPECT_TRUE(PlatFileSeek(file, 0, kSeekBegin, nullptr));
  PlatArmFault(kFaultFlush, 1, kFaultFailOnce);
  EXPECT_FALSE(PlatFileFlush(file));
  EXPECT_TRUE(PlatFileFlush(file));
  PlatFileClose(file);
  PlatArmFault(kFaultRename, 1, kFaultFailOnce);
  EXPECT_FALSE(PlatFileRename(Path("a.bin").c_str(), Path("b.bin").c_str()));
  // The injected failure must leave the source under its old name, or the second rename would have
  // nothing to move.
  EXPECT_TRUE(PlatFileExists(Path("a.bin").c_str()));
  EXPECT_TRUE(PlatFileRename(Path("a.bin").c_str(), Path("b.bin").c_str()));
}

TEST_F(FaultSeamTest, DisarmedAndZeroArmedSeamsCountButNeverTrip) {
  Put(Path("a.bin"), Pattern(64));
  PlatFile file = PlatFileOpen(Path("a.bin").c_str(), kFileRead);
  // Calls of the kind are still counted, so this is a way to learn how many a piece of code makes
  // without disturbing it.
  PlatArmFault(kFaultRead, 0, kFaultFailAfter);  // k = 0 arms nothing
  char buffer[4];
  uint32_t done = 0;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PlatFileRead(file, buffer, 4, &done));
  EXPECT_EQ(PlatFaultCalls(kFaultRead), 3u);
  PlatDisarmFaults();
  EXPECT_EQ(PlatFaultCalls(kFaultRead), 0u);
  PlatFileClose(file);
}

}  // namespace
