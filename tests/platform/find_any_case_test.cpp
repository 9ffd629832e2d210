// Finding an existing file by a name that differs from it only in ASCII
// letter case: the exact name first, one match taken, several decided by the
// spelling of the extension and then by byte order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_volume.h"
#include "platform/platform.h"
#include "temp_folder.h"

namespace {

struct FindCase {
  const char* why;
  std::vector<const char*> files;
  const char* asked;
  const char* spelling;  // the table whose extension's spelling is preferred
  const char* found;     // null: none
};

TEST(FindAnyCaseTest, TheNamesOfTheFolderDecide) {
  const FindCase cases[] = {
      {"exact name", {"d/t.FPT", "d/t.fpt"}, "d/t.FPT", "d/t.dbf", "d/t.FPT"},
      {"one match", {"d/t.fpt", "d/t.dbf"}, "d/t.FPT", "d/t.dbf", "d/t.fpt"},
      {"one match, spelled otherwise", {"d/T.Fpt"}, "d/t.FPT", "d/t.dbf", "d/T.Fpt"},
      {"lower like the table", {"d/t.FPT", "d/t.Fpt", "d/t.fpt"}, "d/t.fPT", "d/t.dbf", "d/t.fpt"},
      {"upper like the table", {"d/t.FPT", "d/t.Fpt", "d/t.fpt"}, "d/t.fPT", "d/T.DBF", "d/t.FPT"},
      {"mixed like the table", {"d/t.FPT", "d/t.Fpt", "d/t.fpt"}, "d/t.fPT", "d/t.Dbf", "d/t.Fpt"},
      {"longer extension: the last letter's case", {"d/t.MEMO", "d/t.MEmo"}, "d/t.memo", "d/t.DBf", "d/t.MEmo"},
      {"none spelled alike: byte order", {"d/t.fPt", "d/t.Fpt"}, "d/t.FPT", "d/t.dbf", "d/t.Fpt"},
      {"both spelled alike: byte order", {"d/t.fpt", "d/T.fpt"}, "d/t.FPT", "d/t.dbf", "d/T.fpt"},
      {"no spelling given: byte order", {"d/t.fpt", "d/t.FPT"}, "d/t.Fpt", nullptr, "d/t.FPT"},
      {"only ASCII letters fold", {"d/t_1.fpt", "d/\x84.fpt"}, "d/T-1.FPT", "d/t.dbf", nullptr},
      {"non-ASCII bytes must be equal", {"d/\x84.fpt"}, "d/\x8E.fpt", "d/t.dbf", nullptr},
      {"another folder does not count", {"e/t.fpt", "d/x/t.fpt"}, "d/t.FPT", "d/t.dbf", nullptr},
      {"a longer name does not match", {"d/t.fpt1"}, "d/t.FPT", "d/t.dbf", nullptr},
      {"the current folder", {"t.fpt", "d/t.FPT"}, "T.FPT", "t.dbf", "t.fpt"},
      {"a name without extension", {"d/readme"}, "d/README", "d/t", "d/readme"},
  };
  for (const FindCase& c : cases) {
    MemoryVolume volume;
    for (const char* file : c.files) volume.Put(file, "x");
    char found[64] = "untouched";
    bool ok = PlatFileFindAnyCase(c.asked, c.spelling, found, sizeof found);
    EXPECT_EQ(ok, c.found != nullptr) << c.why;
    if (ok && c.found != nullptr) {
      EXPECT_STREQ(found, c.found) << c.why;
    }
  }
}

TEST(FindAnyCaseTest, AnAnswerThatDoesNotFitIsRefused) {
  MemoryVolume volume;
  volume.Put("folder/t.fpt", "x");
  char found[13];  // "folder/t.fpt" needs 13 with its terminator
  EXPECT_TRUE(PlatFileFindAnyCase("folder/T.FPT", nullptr, found, 13));
  EXPECT_FALSE(PlatFileFindAnyCase("folder/T.FPT", nullptr, found, 12));
  EXPECT_FALSE(PlatFileFindAnyCase("", nullptr, found, 13));
  EXPECT_FALSE(PlatFileFindAnyCase("folder/", nullptr, found, 13));
}

class FindAnyCaseOnDiskTest : public TempFolder {};

// The system's own folder listing: on POSIX the name on disk is found; on
// Windows the system itself ignores case and the name asked for opens.
TEST_F(FindAnyCaseOnDiskTest, TheSystemFolderIsRead) {
  Put(Path("T.FPT"), {'m', 'e', 'm', 'o'});
  char found[1024];
  ASSERT_TRUE(PlatFileFindAnyCase(Path("t.fpt").c_str(), Path("t.dbf").c_str(), found, sizeof found));
#if !defined(_WIN32)
  EXPECT_EQ(std::string(found), Path("T.FPT"));
#endif
  PlatFile file = PlatFileOpen(found, kFileRead);
  ASSERT_NE(file, kNoFile);
  char bytes[8];
  uint32_t done = 0;
  EXPECT_TRUE(PlatFileRead(file, bytes, sizeof bytes, &done));
  EXPECT_EQ(std::string(bytes, done), "memo");
  PlatFileClose(file);
  EXPECT_FALSE(PlatFileFindAnyCase(Path("u.fpt").c_str(), nullptr, found, sizeof found));
}

}  // namespace
