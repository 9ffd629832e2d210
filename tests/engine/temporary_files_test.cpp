// Temporary files and the leftovers of processes that are gone: a writer
// takes the next free name, and removes beside its target (and a run's
// start in its table's folder) only the temporary files whose process runs
// no more; a file of a running process, of another target, or of another
// form stays.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/temporary_files.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

using TemporaryFiles = EngineTest;

constexpr uint32_t kGoneProcess = 2000000001;

std::string Own(const std::string& rest) { return ".~tab" + std::to_string(PlatProcessId()) + "-" + rest; }
std::string Gone(const std::string& rest) { return ".~tab" + std::to_string(kGoneProcess) + "-" + rest; }

std::vector<std::string> Names(const MemoryVolume& volume) {
  std::vector<std::string> names;
  for (const auto& entry : volume.Now()) names.push_back(entry.first);
  return names;
}

TEST_F(TemporaryFiles, ATakenNameMakesItTakeTheNext) {
  MemoryVolume volume;
  volume.Put("d/t.dbf" + Own("0"), "someone's");
  volume.Put("d/t.dbf" + Own("1"), "");
  char path[kTemporaryPathMax];
  const PlatFile file = CreateTemporary("d/t.dbf", "", kFileWrite, path);
  ASSERT_NE(file, kNoFile);
  PlatFileClose(file);
  EXPECT_EQ(std::string(path), "d/t.dbf" + Own("2"));
  EXPECT_EQ(volume.Contents("d/t.dbf" + Own("0")), MemoryVolume::Bytes({'s', 'o', 'm', 'e', 'o', 'n', 'e', '\'', 's'}));
  const std::string tooLong(kTemporaryPathMax, 'x');
  EXPECT_EQ(CreateTemporary(tooLong.c_str(), "", kFileWrite, path), kNoFile);
  EXPECT_EQ(path[0], 0);
}

TEST_F(TemporaryFiles, OnlyTheFilesOfProcessesThatAreGoneAreRemoved) {
  const std::vector<std::string> stay = {
      "d/t.dbf", "d/u.dbf",
      "d/t.dbf" + Own("0"),           // this process's own
      "d/t.dbf.~0",                   // no temporary name of this system
      "d/t.dbf.~tab-pair",            // nor this
      "d/e/t.dbf" + Gone("0"),        // in another folder
  };
  const std::vector<std::string> beside = {"d/t.dbf" + Gone("0"), "d/t.dbf" + Gone("s1")};
  const std::vector<std::string> other = {"d/u.dbf" + Gone("0")};
  const struct {
    const char* name;
    uint32_t (*remove)(const char*);
    std::vector<std::string> gone;
  } cases[] = {{"beside t.dbf", RemoveLeftoversBeside, beside},
               {"in t.dbf's folder", RemoveLeftoversNear, {beside[0], beside[1], other[0]}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryVolume volume;
    for (const auto& names : {stay, beside, other})
      for (const std::string& name : names) volume.Put(name, "x");
    EXPECT_EQ(c.remove("d/t.dbf"), c.gone.size());
    for (const std::string& name : c.gone) EXPECT_FALSE(volume.Has(name)) << name;
    for (const std::string& name : stay) EXPECT_TRUE(volume.Has(name)) << name;
    EXPECT_EQ(Names(volume).size(), stay.size() + beside.size() + other.size() - c.gone.size());
  }
}

TEST_F(TemporaryFiles, TheLeftoversOfAFolderAreListedWithTheirProcess) {
  MemoryVolume volume;
  for (const std::string& name : {std::string("d/t.dbf"), "d/t.dbf" + Own("0"), "d/t.dbf" + Gone("s0"), "d/u.txt" + Gone("0")})
    volume.Put(name, "x");
  std::vector<std::string> seen;
  ASSERT_TRUE(FindTemporaries("d/", nullptr, [](void* context, const Leftover& found) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(found.name) + (found.gone ? " gone" : " runs") +
                                                               " " + std::to_string(found.process));
  }, &seen));
  std::sort(seen.begin(), seen.end());
  const std::string own = std::to_string(PlatProcessId()), gone = std::to_string(kGoneProcess);
  std::vector<std::string> expected = {"t.dbf" + Own("0") + " runs " + own, "t.dbf" + Gone("s0") + " gone " + gone,
                                       "u.txt" + Gone("0") + " gone " + gone};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}

}  // namespace
