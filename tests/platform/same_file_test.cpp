// PlatIsSameFile: a path names the file a handle is open on by identity,
// whatever its spelling; natively and under wine.
#include <fstream>

#include "temp_folder.h"

namespace {

class SameFileTest : public TempFolder {};

TEST_F(SameFileTest, EverySpellingOfTheOpenFileIsTheSameFile) {
  std::ofstream(Path("t.dbf")) << "table";
  std::ofstream(Path("other.dbf")) << "table";
  std::filesystem::create_directories(Path("sub"));
  const PlatFile file = PlatFileOpen(Path("t.dbf").c_str(), kFileRead | kShareRead);
  ASSERT_NE(file, kNoFile);
  std::vector<std::pair<std::string, bool>> cases = {
      {Path("t.dbf"), true},
      {Path("sub") + "/../t.dbf", true},
      {Path(".") + "/t.dbf", true},
      {Path("other.dbf"), false},  // same bytes, another file
      {Path("missing.dbf"), false},
  };
#ifdef _WIN32
  cases.push_back({Path("T.DBF"), true});  // the file system ignores letter case
#else
  std::filesystem::create_symlink(Path("t.dbf"), Path("link.txt"));
  std::filesystem::create_hard_link(Path("t.dbf"), Path("hard.htm"));
  cases.push_back({Path("link.txt"), true});
  cases.push_back({Path("hard.htm"), true});
#endif
  for (const auto& [path, same] : cases) EXPECT_EQ(PlatIsSameFile(file, path.c_str()), same) << path;
  EXPECT_FALSE(PlatIsSameFile(kNoFile, Path("t.dbf").c_str()));
  PlatFileClose(file);
}

}  // namespace
