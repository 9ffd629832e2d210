// The table information names the memo file that is open, with the settings
// a first run has (the list "D:E"): a FoxPro table t.dbf finds its memo file
// written in lower case, t.fpt, or in upper case; a table without one says so.
#include <fstream>
#include <string>

#include "screen_read.h"
#include "screen_test.h"

namespace {

TEST_F(ScreenTest, InformationNamesTheOpenMemoFile) {
  const struct {
    const char* memo;  // the memo file written beside t.dbf, or null
    const char* line;
  } cases[] = {
#if defined(_WIN32)
      // The system ignores case: the name looked for is the one opened.
      {"t.fpt", "Memo file                  t.FPT"},
      {"T.FPT", "Memo file                  t.FPT"},
#else
      {"t.fpt", "Memo file                  t.fpt"},
      {"T.FPT", "Memo file                  T.FPT"},
#endif
      {nullptr, "Memo file                   none"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TableSpec spec;
    spec.version = 0x30;
    spec.fields = {{"NOTE", 'M', 4}};
    MemoBytes memo(2, 64);
    spec.records = {RecordBytes().I32(static_cast<int32_t>(memo.Add("remember")))};
    Put("t.dbf", spec);
    if (c.memo != nullptr) {
      std::ofstream out(Path(c.memo), std::ios::binary);
      out.write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
    }
    Start();
    Press(s, "F2");
    const int dialog = Look(s);
    Run("t.dbf");
    EXPECT_TRUE(HasText(Shot(s, dialog), c.line)) << ScreenText(Shot(s, dialog));
  }
}

}  // namespace
