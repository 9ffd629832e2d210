// The buffered writer's sticky error and the file rewrite's invariants
// (R1-R5 at the top of file_rewrite.h) under injected write, flush and
// replace failures: the target holds the old bytes or the complete new ones,
// and no temporary file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#if !defined(_WIN32)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/buffered_writer.h"
#include "engine/file_rewrite.h"
#include "engine_test.h"

namespace {

using FileRewriteTest = EngineTest;

// Every file name of the folder but the target's.
int StrayFiles(const std::filesystem::path& folder, const std::string& target) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().string() != target) ++count;
  return count;
}

// Writes `total` bytes of a pattern through a 4 KiB writer into a rewrite of
// target; answers the commit's code.
int RewriteWith(const std::string& target, size_t total) {
  FileRewrite r;
  const int begun = RewriteBegin(r, target.c_str());
  if (begun != kRewriteDone) return begun;
  BufferedWriter w;
  WriterBegin(w, r.file, 4096);
  for (size_t i = 0; i < total; ++i) WriterPutByte(w, static_cast<uint8_t>(i * 7));
  return RewriteCommit(r, WriterFinish(w) != kWriterOk);
}

Bytes Pattern(size_t total) {
  Bytes bytes(total);
  for (size_t i = 0; i < total; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

TEST_F(FileRewriteTest, CompleteRewriteReplacesTheTarget) {
  const std::string target = Put("out.txt", Bytes{'o', 'l', 'd'});
  ASSERT_EQ(RewriteWith(target, 10000), kRewriteDone);
  EXPECT_EQ(Contents(target), Pattern(10000));
  EXPECT_EQ(StrayFiles(folder, target), 0);  // R5: nothing beside it
}

TEST_F(FileRewriteTest, NewTargetIsCreated) {
  const std::string target = Path("new.txt");
  ASSERT_EQ(RewriteWith(target, 5), kRewriteDone);
  EXPECT_EQ(Contents(target), Pattern(5));
}

// R1, R3, R5: the k-th write, flush or replace failing (once, from then on,
// or coming up short) leaves the old target and no temporary file.
TEST_F(FileRewriteTest, EveryFailureLeavesTheOldTargetAndNoTemporary) {
  struct Case {
    int kind, mode;
  };
  const Case cases[] = {{kFaultWrite, kFaultFailOnce}, {kFaultWrite, kFaultFailAfter},
                        {kFaultWrite, kFaultShortOnce}, {kFaultFlush, kFaultFailOnce},
                        {kFaultRename, kFaultFailOnce}};
  const Bytes old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    for (uint32_t k = 1;; ++k) {
      const std::string target = Put("out.txt", old);
      PlatDisarmFaults();
      const uint32_t before = PlatFaultCalls(c.kind);
      PlatArmFault(c.kind, before + k, c.mode);
      const int code = RewriteWith(target, 10000);
      const uint32_t calls = PlatFaultCalls(c.kind) - before;
      PlatDisarmFaults();
      SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode) + " k " +
                   std::to_string(k));
      if (k > calls) {  // the fault was never reached: a clean run
        EXPECT_EQ(code, kRewriteDone);
        EXPECT_EQ(Contents(target), Pattern(10000));
        break;
      }
      EXPECT_NE(code, kRewriteDone);
      EXPECT_EQ(Contents(target), old);
      EXPECT_EQ(StrayFiles(folder, target), 0);
    }
  }
}

// R3: the temporary file is flushed before the replace; a flush that fails
// alone stops the rewrite before any replace is tried.
TEST_F(FileRewriteTest, AFailedFlushAloneStopsTheReplace) {
  const std::string target = Put("out.txt", Bytes{'o', 'l', 'd'});
  PlatArmFault(kFaultFlush, 1, kFaultFailOnce);
  PlatArmFault(kFaultRename, 0, kFaultFailOnce);  // counts the replaces from here
  EXPECT_EQ(RewriteWith(target, 100), kRewriteWriteFailed);
  EXPECT_EQ(PlatFaultCalls(kFaultFlush), 1u);
  EXPECT_EQ(PlatFaultCalls(kFaultRename), 0u) << "no replace after the failed flush";
  PlatDisarmFaults();
  EXPECT_EQ(Contents(target), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(StrayFiles(folder, target), 0);
}

// R2: an existing file under the first temporary name is never taken over.
TEST_F(FileRewriteTest, ExistingTemporaryNameIsLeftAlone) {
  const std::string target = Put("out.txt", Bytes{'o'});
  const std::string squatter = Put("out.txt.~tab" + std::to_string(PlatProcessId()) + "-0", Bytes{'s'});
  ASSERT_EQ(RewriteWith(target, 3), kRewriteDone);
  EXPECT_EQ(Contents(squatter), Bytes{'s'});
  EXPECT_EQ(Contents(target), Pattern(3));
}

TEST_F(FileRewriteTest, AbandonRemovesTheTemporary) {
  const std::string target = Put("out.txt", Bytes{'o'});
  FileRewrite r;
  ASSERT_EQ(RewriteBegin(r, target.c_str()), kRewriteDone);
  EXPECT_TRUE(std::filesystem::exists(r.temporary));
  RewriteAbandon(r);
  EXPECT_EQ(StrayFiles(folder, target), 0);
  EXPECT_EQ(Contents(target), Bytes{'o'});
}

TEST_F(FileRewriteTest, PathWithoutRoomIsRefused) {
  FileRewrite r;
  const std::string target = Path(std::string(270, 'x'));
  EXPECT_EQ(RewriteBegin(r, target.c_str()), kRewritePathTooLong);
}

TEST_F(FileRewriteTest, WriterErrorSticksAfterTheFirstFailure) {
  const std::string target = Put("w.bin", Bytes{});
  const PlatFile file = PlatFileOpen(target.c_str(), kFileWrite | kCreateAlways);
  ASSERT_NE(file, kNoFile);
  BufferedWriter w;
  WriterBegin(w, file, 16);
  PlatArmFault(kFaultWrite, PlatFaultCalls(kFaultWrite) + 1, kFaultShortOnce);
  WriterFill(w, 'a', 40);  // the first drain comes up short
  PlatDisarmFaults();
  const uint64_t position = WriterPosition(w);
  WriterPutText(w, "more");
  EXPECT_EQ(WriterPosition(w), position);  // nothing is taken after the failure
  EXPECT_EQ(WriterFinish(w), kWriterFailed);
  PlatFileClose(file);
}

#if !defined(_WIN32)
// R6: a group-writable file replaced by a member of its group. The new file
// takes the old one's owner, group and mode (its maker's own umask and group
// would lock the group out); a file of another owner, which a new file
// cannot be given, is refused and stays as it was. As root the writer runs
// in a child with the rights of an ordinary member of the group; otherwise
// in this process with a group of its own, and the refusal cannot be made.
TEST_F(FileRewriteTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
  const bool root = geteuid() == 0;
  gid_t groups[64];
  const int count = getgroups(64, groups);
  gid_t shared = root ? 4242 : 0;
  for (int i = 0; !root && i < count; ++i)
    if (groups[i] != getegid()) shared = groups[i];
  if (!root && shared == 0) GTEST_SKIP() << "needs root or a second group of this user";
  const uid_t member = root ? 4243 : geteuid();
  const uid_t other = root ? 0 : geteuid();
  chmod(folder.c_str(), 0777);
  const struct {
    const char* name;
    uid_t owner;
    int code;  // RewriteWith's answer
  } cases[] = {{"the member's own table", member, kRewriteDone},
               {"another's table", other, kRewriteOwnerRefused}};
  for (const auto& c : cases) {
    if (!root && c.code == kRewriteOwnerRefused) continue;  // no file of another owner can be made
    SCOPED_TRACE(c.name);
    const std::string target = Put("shared.dbf", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(chown(target.c_str(), c.owner, shared), 0);
    ASSERT_EQ(chmod(target.c_str(), 0664), 0);
    const mode_t mask = umask(022);
    int code = -1;
    if (root) {
      const pid_t child = fork();
      if (child == 0) {
        const gid_t own = 4244;
        if (setgroups(1, &shared) != 0 || setgid(own) != 0 || setuid(member) != 0) _exit(100);
        _exit(RewriteWith(target, 100));
      }
      int status = 0;
      waitpid(child, &status, 0);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
      code = RewriteWith(target, 100);
    }
    umask(mask);
    EXPECT_EQ(code, c.code);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, shared);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
    EXPECT_EQ(Contents(target), (c.code == kRewriteDone ? Pattern(100) : Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(StrayFiles(folder, target), 0);
  }
}
#endif

}  // namespace
