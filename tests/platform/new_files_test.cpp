// Files made new: exclusively, under a name that no file, folder or link
// holds (a link is never followed); the temporary names with the process's
// number and how they are read back; which process numbers run no more.
#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

// A process number that no process has: above every system's limit, and
// (on Windows) no multiple of four.
constexpr uint32_t kGoneProcess = 2000000001;

class NewFiles : public TempFolder {};

TEST_F(NewFiles, ATakenNameIsSaidSoAndNeverOpened) {
  Put(Path("taken"), {'o', 'l', 'd'});
  bool taken = false;
  EXPECT_EQ(PlatFileCreateNew(Path("taken").c_str(), kFileWrite, &taken), kNoFile);
  EXPECT_TRUE(taken);
  EXPECT_EQ(Contents(Path("taken")), (std::vector<unsigned char>{'o', 'l', 'd'}));
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ(PlatFileCreateNew(Path("folder").c_str(), kFileWrite, &taken), kNoFile);
  EXPECT_TRUE(taken);
  EXPECT_EQ(PlatFileCreateNew(Path("none/x").c_str(), kFileWrite, &taken), kNoFile);
  EXPECT_FALSE(taken) << "a missing folder is no taken name";
  PlatFile file = PlatFileCreateNew(Path("new").c_str(), kFileRead | kFileWrite, &taken);
  ASSERT_NE(file, kNoFile);
  uint32_t done = 0;
  EXPECT_TRUE(PlatFileWrite(file, "abc", 3, &done));
  PlatFileClose(file);
  EXPECT_EQ(Contents(Path("new")), (std::vector<unsigned char>{'a', 'b', 'c'}));
}

#if !defined(_WIN32)
// A link under the name, to a file that does not exist or to one that does:
// the name is taken, and nothing is made or written where it leads; a file
// made anew through kCreateAlways refuses a link too.
TEST_F(NewFiles, ALinkIsATakenNameAndIsNeverFollowed) {
  std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
  Put(Path("victim"), {'v'});
  std::filesystem::create_symlink(Path("victim"), Path("pointing"));
  for (const char* name : {"dangling", "pointing"}) {
    bool taken = false;
    EXPECT_EQ(PlatFileCreateNew(Path(name).c_str(), kFileWrite, &taken), kNoFile) << name;
    EXPECT_TRUE(taken) << name;
    EXPECT_EQ(PlatFileOpen(Path(name).c_str(), kFileWrite | kCreateAlways), kNoFile) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  EXPECT_EQ(Contents(Path("victim")), (std::vector<unsigned char>{'v'}));
}
#endif

TEST(TemporaryNames, CarryTheProcessAndAreReadBack) {
  char name[64];
  ASSERT_TRUE(PlatTemporaryName("d/t.dbf", "s", 3, name, sizeof name));
  const std::string expected = "d/t.dbf.~tab" + std::to_string(PlatProcessId()) + "-s3";
  EXPECT_EQ(name, expected);
  EXPECT_FALSE(PlatTemporaryName("d/t.dbf", "", 0, name, 12)) << "too long for the buffer";
  const struct {
    const char* name;
    bool temporary;
    uint32_t process;
  } cases[] = {
      {"t.dbf.~tab123-0", true, 123},          {"t.dbf.~tab123-s12", true, 123},
      {"a.~tab1.~tab77-w0", true, 77},         {"t.dbf.~tab4294967295-0", true, 4294967295u},
      {"t.dbf.~tab4294967296-0", false, 0},    {"t.dbf.~tab123-", false, 0},
      {"t.dbf.~tab-0", false, 0},              {"t.dbf.~tab123-0x", false, 0},
      {"t.dbf.~tab12a-0", false, 0},           {".~tab123-0", false, 0},
      {"t.dbf.~0", false, 0},                  {"t.dbf.~tab-pair", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t process = 0;
    EXPECT_EQ(PlatTemporaryOwner(c.name, &process), c.temporary) << c.name;
    if (c.temporary) EXPECT_EQ(process, c.process) << c.name;
  }
}

TEST(Processes, OnlyANumberThatNoProcessHasIsGone) {
  EXPECT_FALSE(PlatProcessGone(PlatProcessId()));
  EXPECT_TRUE(PlatProcessGone(kGoneProcess));
  EXPECT_FALSE(PlatProcessGone(0)) << "no single process";
}

}  // namespace
