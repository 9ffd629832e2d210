// Files through the platform layer: open modes and sharing, short counts,
// 64-bit seeks, the read-ahead window against a plain model of the file,
// delete, rename and the atomic replace.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "temp_folder.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

namespace {

using FileTest = TempFolder;
using Bytes = std::vector<unsigned char>;

// Owns a handle and closes it at the end of its scope, also when an ASSERT leaves the test early.
// Copying is deleted because two copies would close the same handle twice. A failed open is not
// filtered out: PlatFileClose is then called with kNoFile, as happens for the refused opens in the
// share mode test.
struct Opened {
  PlatFile file;
  explicit Opened(PlatFile f) : file(f) {}
  ~Opened() { PlatFileClose(file); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

// Reads at an absolute offset and returns the count. If the seek fails, the && skips the read and
// the result stays 0xDEAD, a count that no case here expects. The handle's position is moved as a
// side effect.
uint32_t ReadAt(PlatFile file, int64_t offset, void* buffer, uint32_t size, bool* ok) {
  uint32_t done = 0xDEAD;
  *ok = PlatFileSeek(file, offset, kSeekBegin, nullptr) &&
        PlatFileRead(file, buffer, size, &done);
  return done;
}

TEST_F(FileTest, ReadsStopShortAtTheEndOfTheFile) {
  const Bytes data = Pattern(70 * 1024);
  Put(Path("t.bin"), data);
  // The expected count is the smaller of the size asked for and what is left of the 71680 bytes,
  // and zero from the end on. From offset 1000 a 102400-byte read gets 70680.
  struct Case {
    int64_t offset;
    uint32_t size;
    uint32_t expected;
  } cases[] = {
      {0, 16, 16},                       // from the window
      {70 * 1024 - 6, 16, 6},            // window reaching the end
      {70 * 1024, 16, 0},                // at the end
      {80 * 1024, 16, 0},                // beyond the end
      {0, 100 * 1024, 70 * 1024},        // large read, straight from the system
      {1000, 100 * 1024, 70 * 1024 - 1000},
  };
  Opened in(PlatFileOpen(Path("t.bin").c_str(), kFileRead | kShareRead));
  ASSERT_NE(in.file, kNoFile);
  for (const Case& c : cases) {
    Bytes buffer(c.size, 0xEE);
    bool ok = false;
    EXPECT_EQ(ReadAt(in.file, c.offset, buffer.data(), c.size, &ok), c.expected)
        << "offset " << c.offset << " size " << c.size;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.expected, data.begin() + c.offset));
    int64_t position = -1;
    // A seek by zero from the current place only asks for the position. It must have advanced by
    // the bytes delivered, not by those requested, whether or not the read went through the
    // window.
    PlatFileSeek(in.file, 0, kSeekCurrent, &position);
    EXPECT_EQ(position, c.offset + c.expected);
  }
}

// Any mix of small and large reads, writes and seeks through three handles of
// one file (one of them reading with no window of its own) reads exactly what
// a plain byte array says the file holds.
TEST_F(FileTest, ReadAheadStaysCoherentWithWritesThroughEveryHandle) {
  Bytes model = Pattern(300 * 1024, 7);
  Put(Path("t.bin"), model);
  Opened a(PlatFileOpen(Path("t.bin").c_str(), kFileRead | kFileWrite | kShareRead | kShareWrite));
  Opened b(PlatFileOpen(Path("t.bin").c_str(),
                        kFileRead | kFileWrite | kShareRead | kShareWrite | kSequentialScan));
  Opened c(PlatFileOpen(Path("t.bin").c_str(),
                        kFileRead | kFileWrite | kShareRead | kShareWrite | kRandomAccess | kOwnBlocks));
  ASSERT_NE(a.file, kNoFile);
  ASSERT_NE(b.file, kNoFile);
  ASSERT_NE(c.file, kNoFile);
  std::mt19937 random(42);
  int64_t position[3] = {0, 0, 0};
  for (int step = 0; step < 6000; ++step) {
    const int which = random() % 3;
    const PlatFile file = which == 0 ? a.file : which == 1 ? b.file : c.file;
    uint32_t size = random() % 8 == 0 ? 1 + random() % (150 * 1024) : 1 + random() % 300;
    if (random() % 4 == 0) {
      position[which] = random() % (model.size() + 1000);
      ASSERT_TRUE(PlatFileSeek(file, position[which], kSeekBegin, nullptr));
    }
    int64_t at = position[which];
    if (random() % 5 == 0) {
      Bytes bytes = Pattern(size, step);
      uint32_t done = 0;
      ASSERT_TRUE(PlatFileWrite(file, bytes.data(), size, &done));
      ASSERT_EQ(done, size);
      if (model.size() < static_cast<size_t>(at) + size) model.resize(at + size, 0);
      std::copy(bytes.begin(), bytes.end(), model.begin() + at);
      position[which] += size;
    } else {
      Bytes buffer(size);
      uint32_t done = 0;
      ASSERT_TRUE(PlatFileRead(file, buffer.data(), size, &done));
      uint32_t expected = at >= static_cast<int64_t>(model.size())
                              ? 0 : std::min<uint64_t>(size, model.size() - at);
      ASSERT_EQ(done, expected) << "step " << step;
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + done, model.begin() + at))
          << "step " << step << " at " << at << " size " << size;
      position[which] += done;
    }
  }
  EXPECT_EQ(Contents(Path("t.bin")), model);
}

TEST_F(FileTest, SeeksAndReadsBeyondFourGibibytes) {
  // This is 5368709137, which does not fit in 32 bits; an offset cut to 32 bits would come out as
  // 1073741841.
  const int64_t far = (int64_t{5} << 30) + 17;
  Opened file(PlatFileOpen(Path("sparse.bin").c_str(), kFileRead | kFileWrite | kCreateAlways));
  ASSERT_NE(file.file, kNoFile);
  int64_t position = 0;
  ASSERT_TRUE(PlatFileSeek(file.file, far, kSeekBegin, &position));
  EXPECT_EQ(position, far);
  uint32_t done = 0;
  ASSERT_TRUE(PlatFileWrite(file.file, "tail", 4, &done));
  int64_t size = 0;
  ASSERT_TRUE(PlatFileSize(file.file, &size));
  EXPECT_EQ(size, far + 4);
  ASSERT_TRUE(PlatFileSeek(file.file, -4, kSeekEnd, &position));
  EXPECT_EQ(position, far);
  // The zeroed array ends the four bytes read with a NUL, which EXPECT_STREQ needs. Asking for
  // eight also shows that the read stops at the end of the file.
  char back[8] = {};
  ASSERT_TRUE(PlatFileRead(file.file, back, sizeof back, &done));
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(back, "tail");
  // A byte of the hole below the data reads as zero.
  ASSERT_TRUE(PlatFileSeek(file.file, (int64_t{4} << 30) + 1, kSeekBegin, nullptr));
  ASSERT_TRUE(PlatFileRead(file.file, back, 1, &done));
  // back[0] still held the 't' of "tail" before this read, so a zero shows that a byte was really
  // delivered.
  EXPECT_EQ(back[0], 0);
}

TEST_F(FileTest, SeekBeforeTheStartFailsAndKeepsThePosition) {
  Put(Path("t.bin"), Pattern(100));
  Opened file(PlatFileOpen(Path("t.bin").c_str(), kFileRead));
  ASSERT_TRUE(PlatFileSeek(file.file, 40, kSeekBegin, nullptr));
  int64_t position = 0;
  // Both seeks aim at -1: 40 - 41 from the current place and 100 - 101 from the end. The later
  // relative seek reaches 50 only if both left the position at 40.
  EXPECT_FALSE(PlatFileSeek(file.file, -41, kSeekCurrent, nullptr));
  EXPECT_FALSE(PlatFileSeek(file.file, -101, kSeekEnd, nullptr));
  ASSERT_TRUE(PlatFileSeek(file.file, 10, kSeekCurrent, &position));
  EXPECT_EQ(position, 50);
}

TEST_F(FileTest, OpenModes) {
  const std::string path = Path("t.bin");
  EXPECT_EQ(PlatFileOpen(path.c_str(), kFileRead), kNoFile) << "missing file";
  Put(path, Pattern(10));
  {
    Opened readOnly(PlatFileOpen(path.c_str(), kFileRead | kShareRead | kShareWrite));
    // It starts at 1 so that the zero checked below must come from the refused write.
    uint32_t done = 1;
    EXPECT_FALSE(PlatFileWrite(readOnly.file, "x", 1, &done));
    EXPECT_EQ(done, 0u);
  }
  {
    // A reader whose window holds the old bytes, while another handle empties the file.
    Opened reader(PlatFileOpen(path.c_str(), kFileRead | kShareRead | kShareWrite));
    char first[4];
    uint32_t done = 0;
    ASSERT_TRUE(PlatFileRead(reader.file, first, 2, &done));
    // This open succeeds beside the reader only because the reader shares writing and this handle
    // shares reading.
    Opened writeOnly(PlatFileOpen(path.c_str(),
                                  kFileWrite | kShareRead | kCreateAlways | kHiddenFile));
    ASSERT_NE(writeOnly.file, kNoFile);
    char byte;
    EXPECT_FALSE(PlatFileRead(writeOnly.file, &byte, 1, &done));
    int64_t size = -1;
    EXPECT_TRUE(PlatFileSize(writeOnly.file, &size));
    EXPECT_EQ(size, 0) << "create-always empties the file";
    // The reader stands at offset 2 of what were 10 bytes. A stale window could still hand out two
    // of them, while the emptied file has none.
    EXPECT_TRUE(PlatFileRead(reader.file, first, 2, &done));
    EXPECT_EQ(done, 0u) << "and no window remembers the old bytes";
  }
  EXPECT_TRUE(PlatFileExists(path.c_str())) << "the hidden flag changes nothing else";
  EXPECT_EQ(PlatFileOpen(folder_.string().c_str(), kFileRead), kNoFile) << "a folder";
  EXPECT_FALSE(PlatFileRead(0, nullptr, 0, nullptr)) << "handle 0 is never a file";
  EXPECT_FALSE(PlatFileSeek(kNoFile, 0, kSeekBegin, nullptr));
}

// What the table engine relies on: writers that share writing open beside
// each other; a handle that shares no writing keeps every writer out, and a
// writer keeps out a handle that would not share its writing.
TEST_F(FileTest, ShareModesFollowTheWin32Rule) {
  const uint32_t kReadWriteSharingAll = kFileRead | kFileWrite | kShareRead | kShareWrite;
  const uint32_t kReadWriteSharingReads = kFileRead | kFileWrite | kShareRead;
  const uint32_t kReadOnlySharingAll = kFileRead | kShareRead | kShareWrite;
  const uint32_t kReadOnlySharingReads = kFileRead | kShareRead;
  struct Case {
    uint32_t held, opened;
    bool opens;
  } cases[] = {
      {kReadWriteSharingAll, kReadWriteSharingAll, true},
      {kReadWriteSharingAll, kReadOnlySharingAll, true},
      {kReadWriteSharingAll, kReadWriteSharingReads, false},  // would deny the first one's writing
      {kReadWriteSharingAll, kReadOnlySharingReads, false},
      {kReadWriteSharingReads, kReadWriteSharingAll, false},  // the first one shares no writing
      {kReadWriteSharingReads, kReadWriteSharingReads, false},
      {kReadWriteSharingReads, kReadOnlySharingAll, true},
      {kReadWriteSharingReads, kReadOnlySharingReads, false},  // would deny the writer
      {kReadOnlySharingAll, kReadWriteSharingReads, true},
      {kReadOnlySharingReads, kReadWriteSharingReads, false},
      {kReadOnlySharingReads, kReadOnlySharingReads, true},
      {kFileRead | kFileWrite, kReadOnlySharingAll, false},    // shares nothing
      {kFileWrite | kShareRead, kReadWriteSharingReads, false}, // a write-only holder
      {kFileWrite | kShareRead, kReadOnlySharingAll, true},
  };
  const std::string path = Path("t.dbf");
  Put(path, Pattern(10));
  for (const Case& c : cases) {
    Opened held(PlatFileOpen(path.c_str(), c.held));
    ASSERT_NE(held.file, kNoFile);
    Opened second(PlatFileOpen(path.c_str(), c.opened));
    EXPECT_EQ(second.file != kNoFile, c.opens) << std::hex << c.held << " then " << c.opened;
  }
  Opened again(PlatFileOpen(path.c_str(), kReadWriteSharingReads));
  EXPECT_NE(again.file, kNoFile) << "closing a handle releases its share";
}

TEST_F(FileTest, DeleteRenameAndExists) {
  const std::string a = Path("a.txt"), b = Path("b.txt");
  Put(a, {'a'});
  Put(b, {'b'});
  // POSIX rename() would silently replace the target, so the platform call has to refuse this
  // itself.
  EXPECT_FALSE(PlatFileRename(a.c_str(), b.c_str())) << "an existing target is kept";
  EXPECT_EQ(Contents(b), Bytes{'b'});
  EXPECT_TRUE(PlatFileDelete(b.c_str()));
  EXPECT_FALSE(PlatFileExists(b.c_str()));
  EXPECT_FALSE(PlatFileDelete(b.c_str()));
  EXPECT_TRUE(PlatFileRename(a.c_str(), b.c_str()));
  EXPECT_FALSE(PlatFileExists(a.c_str()));
  EXPECT_EQ(Contents(b), Bytes{'a'});
}

TEST_F(FileTest, ReplacePutsTheNewFileInPlace) {
  const std::string target = Path("t.dbf"), temp = Path("t.$$$");
  // The old file is longer than the new one, so writing over it without cutting it to 300 bytes
  // would be noticed.
  Put(target, Pattern(500, 1));
  Put(temp, Pattern(300, 2));
  ASSERT_TRUE(PlatFileReplace(temp.c_str(), target.c_str()));
  EXPECT_EQ(Contents(target), Pattern(300, 2));
  EXPECT_FALSE(PlatFileExists(temp.c_str()));
  // The first call used the temporary up. A second one must fail before it touches the target.
  EXPECT_FALSE(PlatFileReplace(temp.c_str(), target.c_str())) << "no replacement";
  EXPECT_EQ(Contents(target), Pattern(300, 2));
}

// A writer that builds a replacement and gives up at the first failure: the
// target must stand as it was, byte for byte, whatever step fails.
TEST_F(FileTest, AFailedReplacementLeavesTheOldFileByteForByte) {
  const std::string target = Path("t.dbf"), temp = Path("t.$$$");
  const Bytes old = Pattern(5000, 3);
  struct Case {
    int kind;
    uint32_t k;
    int mode;
  } cases[] = {
      {kFaultWrite, 3, kFaultFailOnce},   // the third chunk of the temporary
      {kFaultWrite, 2, kFaultShortOnce},  // a chunk comes up short
      {kFaultFlush, 1, kFaultFailOnce},   // the replacement cannot be made durable
      {kFaultRename, 1, kFaultFailOnce},  // the final rename
  };
  for (const Case& c : cases) {
    Put(target, old);
    PlatArmFault(c.kind, c.k, c.mode);
    bool written = true;
    PlatFile out = PlatFileOpen(temp.c_str(), kFileWrite | kCreateAlways);
    ASSERT_NE(out, kNoFile);
    const Bytes fresh = Pattern(4000, 4);
    for (size_t at = 0; at < fresh.size() && written; at += 1000) {
      uint32_t done = 0;
      written = PlatFileWrite(out, fresh.data() + at, 1000, &done) && done == 1000;
    }
    written = written && PlatFileFlush(out);
    PlatFileClose(out);
    bool replaced = written && PlatFileReplace(temp.c_str(), target.c_str());
    EXPECT_FALSE(replaced) << "fault kind " << c.kind;
    if (!replaced) PlatFileDelete(temp.c_str());
    PlatDisarmFaults();
    EXPECT_EQ(Contents(target), old) << "fault kind " << c.kind;
    EXPECT_FALSE(PlatFileExists(temp.c_str()));
  }
}

#if !defined(_WIN32)
// A real short write: the file-size limit lets only part of the bytes in.
TEST_F(FileTest, AWriteTheSystemCutsShortReportsTheShortCount) {
  Opened file(PlatFileOpen(Path("t.bin").c_str(), kFileWrite | kCreateAlways));
  ASSERT_NE(file.file, kNoFile);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = 100;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Bytes bytes = Pattern(150);
  uint32_t done = 0;
  bool ok = PlatFileWrite(file.file, bytes.data(), 150, &done);
  uint32_t again = 7;
  bool okAgain = PlatFileWrite(file.file, bytes.data(), 10, &again);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(ok);
  EXPECT_EQ(done, 100u);
  EXPECT_FALSE(okAgain) << "nothing fits any more";
  EXPECT_EQ(again, 0u);
}

// The full disk as the system says it (/dev/full answers every write with
// ENOSPC) and as a short write shows it; a write or flush that succeeds, or
// fails for another reason, says no.
TEST_F(FileTest, AFullDiskIsToldFromOtherFailures) {
  const Bytes bytes = Pattern(64);
  uint32_t done = 0;
  {
    Opened full(PlatFileOpen("/dev/full", kFileWrite));
    ASSERT_NE(full.file, kNoFile);
    EXPECT_FALSE(PlatFileWrite(full.file, bytes.data(), 64, &done));
    EXPECT_TRUE(PlatDiskFull());
  }
  Opened file(PlatFileOpen(Path("t.bin").c_str(), kFileWrite | kCreateAlways));
  ASSERT_NE(file.file, kNoFile);
  EXPECT_TRUE(PlatFileWrite(file.file, bytes.data(), 64, &done));
  EXPECT_FALSE(PlatDiskFull());
  PlatArmFault(kFaultWrite, 1, kFaultShortOnce);
  EXPECT_TRUE(PlatFileWrite(file.file, bytes.data(), 64, &done));
  EXPECT_EQ(done, 32u);
  EXPECT_TRUE(PlatDiskFull()) << "a short write";
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EXPECT_FALSE(PlatFileWrite(file.file, bytes.data(), 64, &done));
  EXPECT_FALSE(PlatDiskFull()) << "a failure of another kind";
  PlatArmFault(kFaultFlush, 1, kFaultFailOnce);
  EXPECT_FALSE(PlatFileFlush(file.file));
  EXPECT_FALSE(PlatDiskFull());
  PlatDisarmFaults();
}
#endif

}  // namespace
