// Tables whose names hold characters the screen's code page (437 here)
// lacks, or bytes that are no UTF-8, as a user starts them: from the command
// line and from the folder list. The name is shown with '?' for what the
// screen cannot show and opened, read and written by its real bytes. A name
// too long for the host interface's command line is refused with the reason.
// File names are bytes on POSIX only.
#include <filesystem>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

struct NameCase {
  const char* name;   // the file's bytes
  const char* shown;  // as the title shows it (UTF-8)
};

const NameCase kNames[] = {
    {"таблица ü.dbf", "??????? ü.dbf"},
    {"\xE9t\xE9.dbf", "?t?.dbf"},
    {"日本.dbf", "??.dbf"},
    {"x\x7Fy.dbf", "x?y.dbf"},
};

class FileNames : public ScreenTest {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "names are the system's UTF-16 on Windows";
#endif
    ScreenTest::SetUp();
  }
  // A table of two people under that name (written as a.dbf, then renamed).
  void PutNamed(const std::string& name) {
    Put("a.dbf", PeopleTable(2));
    std::filesystem::rename(Path("a.dbf"), Path(name));
  }
};

TEST_F(FileNames, OpenFromTheCommandLineByTheirBytes) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.shown);
    Start();
    PutNamed(c.name);
    const auto before = std::filesystem::file_size(Path(c.name));
    Press(s, "Enter End");
    Type(s, "x");
    Press(s, "Enter");
    const int shot = Look(s);
    Run(std::string("/E ") + (std::string(c.name).find(' ') != std::string::npos ? "\"" + std::string(c.name) + "\""
                                                                                 : std::string(c.name)));
    EXPECT_NE(TitleLine(Shot(s, shot)).find(c.shown), std::string::npos) << TitleLine(Shot(s, shot));
    EXPECT_NE(GridLine(Shot(s, shot), 0).find("Name 1x"), std::string::npos) << GridLine(Shot(s, shot), 0);
    EXPECT_EQ(std::filesystem::file_size(Path(c.name)), before) << "the record rewritten in place";
    EXPECT_NE(ReadFolderFile(s, c.name).find("Name 1x"), std::string::npos) << "written under its real name";
  }
}

TEST_F(FileNames, OpenFromTheFolderList) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.shown);
    Start();
    PutNamed(c.name);
    const int panel = Look(s);
    Press(s, "Enter");
    const int table = Look(s);
    Press(s, "Esc");
    RunPanel(s, c.name);
    EXPECT_TRUE(HasText(Shot(s, panel), c.shown)) << ScreenText(Shot(s, panel));
    EXPECT_NE(TitleLine(Shot(s, table)).find(c.shown), std::string::npos) << ScreenText(Shot(s, table));
    EXPECT_TRUE(HasText(Shot(s, table), "Name 2")) << ScreenText(Shot(s, table));
  }
}

TEST_F(FileNames, ANameLongerThanTheCommandLineHoldsIsRefusedWithTheReason) {
  // 50 Cyrillic letters: 100 bytes, each escaped in three OEM characters.
  std::string name;
  for (int i = 0; i < 50; ++i) name += "ж";
  name += ".dbf";
  PutNamed(name);
  EXPECT_EQ(RunCommandLine(s, name), kRunBadCommand);
  EXPECT_NE(s.error.find("more than the 259 the plug-in's command line holds"), std::string::npos) << s.error;
  s.failed.clear();
}

}  // namespace
