// The in-memory volume under the file layer: files live only in memory, the
// layer's handles, windows and fault seam act on them as on the system's, a
// read-only file refuses writing for every user, and a crash keeps what was
// flushed and any part of what was not, as the volume's model states.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "memory_volume.h"
#include "platform/platform.h"
#include "temp_folder.h"

namespace {

using Bytes = MemoryVolume::Bytes;
using Files = MemoryVolume::Files;

Bytes ReadWhole(const char* path) {
  Bytes bytes;
  PlatFile file = PlatFileOpen(path, kFileRead);
  if (file == kNoFile) return bytes;
  uint8_t chunk[7];
  uint32_t done = 0;
  while (PlatFileRead(file, chunk, sizeof chunk, &done) && done > 0) bytes.insert(bytes.end(), chunk, chunk + done);
  PlatFileClose(file);
  return bytes;
}

bool WriteAt(PlatFile file, int64_t offset, const std::string& text) {
  uint32_t done = 0;
  return PlatFileSeek(file, offset, kSeekBegin, nullptr) &&
         PlatFileWrite(file, text.data(), static_cast<uint32_t>(text.size()), &done) && done == text.size();
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(MemoryVolumeTest, FilesLiveInMemoryAndHandlesOfOneFileStayCoherent) {
  MemoryVolume volume;
  volume.Put("d/t.bin", "0123456789abcdef");
  EXPECT_TRUE(PlatFileExists("d/t.bin"));
  EXPECT_FALSE(PlatFileExists("d/T.BIN"));  // names are compared byte for byte

  PlatFile reader = PlatFileOpen("d/t.bin", kFileRead | kShareRead | kShareWrite);
  PlatFile writer = PlatFileOpen("d/t.bin", kFileRead | kFileWrite | kShareRead | kShareWrite);
  ASSERT_NE(reader, kNoFile);
  ASSERT_NE(writer, kNoFile);
  char buffer[4] = {};
  uint32_t done = 0;
  ASSERT_TRUE(PlatFileRead(reader, buffer, 4, &done));  // fills the reader's window
  ASSERT_TRUE(WriteAt(writer, 4, "XY"));
  ASSERT_TRUE(WriteAt(writer, 18, "!"));  // past the end: the gap reads as zeros
  ASSERT_TRUE(PlatFileRead(reader, buffer, 4, &done));
  EXPECT_EQ(std::string(buffer, done), "XY67");
  int64_t size = 0;
  ASSERT_TRUE(PlatFileSize(reader, &size));
  EXPECT_EQ(size, 19);
  PlatFileClose(reader);
  PlatFileClose(writer);
  EXPECT_EQ(volume.Contents("d/t.bin"), B(std::string("0123XY6789abcdef\0\0!", 19)));
  EXPECT_EQ(ReadWhole("d/t.bin"), volume.Contents("d/t.bin"));
}

TEST(MemoryVolumeTest, PathOperationsFollowTheSystemRules) {
  MemoryVolume volume;
  volume.Put("a", "old a");
  volume.Put("b", "old b");
  volume.Put("c", "new");
  EXPECT_FALSE(PlatFileRename("a", "b"));  // the target exists
  EXPECT_FALSE(PlatFileRename("none", "x"));
  EXPECT_TRUE(PlatFileRename("a", "x"));
  EXPECT_TRUE(PlatFileReplace("c", "b"));
  EXPECT_FALSE(PlatFileReplace("c", "b"));  // the replacement is gone
  EXPECT_FALSE(PlatFileDelete("a"));
  EXPECT_EQ(volume.Now(), (Files{{"b", B("new")}, {"x", B("old a")}}));
  EXPECT_TRUE(PlatFileDelete("x"));
  EXPECT_EQ(PlatFileOpen("x", kFileRead), kNoFile);
  PlatFile created = PlatFileOpen("x", kFileWrite | kCreateAlways);
  ASSERT_NE(created, kNoFile);
  PlatFileClose(created);
  EXPECT_EQ(volume.Now(), (Files{{"b", B("new")}, {"x", {}}}));
}

TEST(MemoryVolumeTest, AReadOnlyFileOpensOnlyForReadingWhoeverRunsTheTest) {
  MemoryVolume volume;
  volume.Put("t.dbf", "bytes");
  volume.SetReadOnly("t.dbf");
  EXPECT_EQ(PlatFileOpen("t.dbf", kFileRead | kFileWrite), kNoFile);
  EXPECT_EQ(PlatFileOpen("t.dbf", kFileWrite | kCreateAlways), kNoFile);
  PlatFile file = PlatFileOpen("t.dbf", kFileRead);
  ASSERT_NE(file, kNoFile);
  uint32_t done = 0;
  EXPECT_FALSE(PlatFileWrite(file, "x", 1, &done));
  PlatFileClose(file);
  ASSERT_TRUE(PlatFileRename("t.dbf", "u.dbf"));
  EXPECT_EQ(PlatFileOpen("u.dbf", kFileRead | kFileWrite), kNoFile);
  volume.SetReadOnly("u.dbf", false);
  file = PlatFileOpen("u.dbf", kFileRead | kFileWrite);
  EXPECT_NE(file, kNoFile);
  PlatFileClose(file);
  EXPECT_EQ(volume.Contents("u.dbf"), B("bytes"));
}

using Model = MemoryVolume::CrashModel;
constexpr Model kPrefixes{MemoryVolume::kCrashPrefix, 512};
constexpr Model kBlocks{MemoryVolume::kCrashBlocks, 512};

// Every state a crash could leave while body ran: those of earlier cut-offs
// and those of the last.
struct Crashes {
  std::set<Files> all, last;
};
Crashes CrashesOf(const Model& model, const Files& before, void (*body)()) {
  MemoryVolume volume;
  for (const auto& [path, bytes] : before) volume.Put(path, bytes);
  volume.RecordCrashes(model);
  body();
  Crashes crashes;
  for (const auto& entry : volume.EarlierCrashes()) crashes.all.insert(entry.first);
  crashes.last = volume.LastCrashes();
  crashes.all.insert(crashes.last.begin(), crashes.last.end());
  return crashes;
}

void Rewrite(bool flushed) {
  PlatFile file = PlatFileOpen("t.tmp", kFileWrite | kCreateAlways);
  ASSERT_TRUE(WriteAt(file, 0, "ne"));
  ASSERT_TRUE(WriteAt(file, 2, "w"));
  if (flushed) ASSERT_TRUE(PlatFileFlush(file));
  PlatFileClose(file);
  ASSERT_TRUE(PlatFileReplace("t.tmp", "t"));
}

// A rewrite by hand: what stands under the target's name after a crash is
// the old file or the new one only when the temporary file was flushed
// before the replace; the replace itself is durable when it answers.
TEST(MemoryVolumeCrash, AReplacementNotFlushedMayStandEmptyUnderTheTargetsName) {
  const Files before = {{"t", B("old")}};
  for (const Model& model : {kPrefixes, kBlocks}) {
    SCOPED_TRACE(model.mode == kPrefixes.mode ? "prefixes" : "blocks");
    const Crashes flushed = CrashesOf(model, before, [] { Rewrite(true); });
    for (const Files& left : flushed.all) EXPECT_TRUE(left.at("t") == B("old") || left.at("t") == B("new"));
    EXPECT_EQ(flushed.last, (std::set<Files>{{{"t", B("new")}}}));

    const Crashes unflushed = CrashesOf(model, before, [] { Rewrite(false); });
    EXPECT_TRUE(unflushed.last.count({{"t", {}}})) << "the rename durable, the bytes lost";
  }
}

// Names are durable once their folder is flushed, which a rename, a replace
// and a removal do; a creation alone is not.
TEST(MemoryVolumeCrash, ANameIsDurableOnceItsFolderWasFlushed) {
  MemoryVolume volume;
  volume.Put("d/old", "x");
  PlatFile file = PlatFileOpen("d/new", kFileWrite | kCreateAlways);
  ASSERT_TRUE(WriteAt(file, 0, "abc"));
  ASSERT_TRUE(PlatFileFlush(file));
  PlatFileClose(file);
  EXPECT_EQ(volume.Durable(), (Files{{"d/old", B("x")}})) << "the creation is not durable yet";
  ASSERT_TRUE(PlatFileRename("d/new", "d/moved"));
  EXPECT_EQ(volume.Durable(), (Files{{"d/moved", B("abc")}, {"d/old", B("x")}}));
  ASSERT_TRUE(PlatFileDelete("d/old"));
  EXPECT_EQ(volume.Durable(), (Files{{"d/moved", B("abc")}}));
}

// Two unflushed writes in two blocks of a file: prefixes keep the second only
// with the first; blocks keep either alone, and a length kept without its
// block reads as zeros.
TEST(MemoryVolumeCrash, PrefixesKeepTheWritesInOrderBlocksInAnySubset) {
  const Files before = {{"f", Bytes(1024, 'o')}};
  auto body = [] {
    PlatFile file = PlatFileOpen("f", kFileRead | kFileWrite);
    ASSERT_TRUE(WriteAt(file, 0, "A"));
    ASSERT_TRUE(WriteAt(file, 600, "B"));
    ASSERT_TRUE(WriteAt(file, 1024, "C"));
    PlatFileClose(file);
  };
  auto with = [](std::initializer_list<std::pair<size_t, char>> bytes, size_t size) {
    Bytes file(1024, 'o');
    file.resize(size, 0);
    for (auto [at, c] : bytes) file[at] = static_cast<uint8_t>(c);
    return Files{{"f", file}};
  };
  const Crashes prefixes = CrashesOf(kPrefixes, before, body);
  EXPECT_EQ(prefixes.all, (std::set<Files>{with({}, 1024), with({{0, 'A'}}, 1024), with({{0, 'A'}, {600, 'B'}}, 1024),
                                           with({{0, 'A'}, {600, 'B'}, {1024, 'C'}}, 1025)}));
  const Crashes blocks = CrashesOf(kBlocks, before, body);
  EXPECT_TRUE(blocks.all.count(with({{600, 'B'}}, 1024))) << "the second block without the first";
  EXPECT_TRUE(blocks.all.count(with({{0, 'A'}, {600, 'B'}}, 1025))) << "the new length without its block";
  for (const Files& left : prefixes.all) EXPECT_TRUE(blocks.all.count(left));
}

TEST(MemoryVolumeTest, TheFaultSeamAndAFullVolumeActAboveAndBelowTheLayer) {
  MemoryVolume volume;
  volume.SetCapacity(8);
  PlatFile file = PlatFileOpen("t", kFileWrite | kCreateAlways);
  PlatArmFault(kFaultWrite, 2, kFaultFailOnce);
  EXPECT_TRUE(WriteAt(file, 0, "abc"));
  EXPECT_FALSE(WriteAt(file, 3, "def"));  // the seam
  EXPECT_TRUE(WriteAt(file, 3, "def"));
  EXPECT_FALSE(WriteAt(file, 6, "ghi"));  // 9 bytes do not fit
  PlatDisarmFaults();
  PlatFileClose(file);
  EXPECT_EQ(volume.Contents("t"), B("abcdef"));
}

class InstalledCallsTest : public TempFolder {};

TEST_F(InstalledCallsTest, AFileKeepsTheCallsItWasOpenedWith) {
  Put(Path("disk.bin"), {'d', 'i', 's', 'k'});
  PlatFile onDisk = PlatFileOpen(Path("disk.bin").c_str(), kFileRead);
  ASSERT_NE(onDisk, kNoFile);
  PlatFile inMemory = kNoFile;
  {
    MemoryVolume volume;
    volume.Put("m.bin", "memory");
    EXPECT_FALSE(PlatFileExists(Path("disk.bin").c_str()));
    inMemory = PlatFileOpen("m.bin", kFileRead);
    ASSERT_NE(inMemory, kNoFile);
    char buffer[8];
    uint32_t done = 0;
    ASSERT_TRUE(PlatFileRead(onDisk, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "disk");
    ASSERT_TRUE(PlatFileRead(inMemory, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "memory");
    PlatFileClose(inMemory);
  }
  EXPECT_TRUE(PlatFileExists(Path("disk.bin").c_str()));
  EXPECT_FALSE(PlatFileExists("m.bin"));
  PlatFileClose(onDisk);
}

}  // namespace
