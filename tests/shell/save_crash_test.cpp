// The view template's save cut off by a crash after every change it makes on
// the in-memory volume (V1, V2 of view_template.cpp over R1-R5): under the
// template's name stands the old template (or none) or the complete new one,
// and besides the table, its memo file and the template at most one
// temporary file is left, never under a name the loader would read.
#include <string>

#include "crash_unit.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "shell/template_path.h"
#include "shell/view_template.h"
#include "table_bytes.h"

namespace {

class SaveCrash : public CrashUnit {};

TEST_F(SaveCrash, ATemplateIsTheOldOneOrTheCompleteNewOne) {
  MemoBytes memo(2, 64);
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"CITY", 'C', 12}, {"NOTE", 'M', 4}};
  for (int i = 1; i <= 3; ++i)
    spec.records.push_back(
        RecordBytes().CText("name", 12).CText("city", 12).I32(static_cast<int32_t>(memo.Add("memo"))));
  const std::string table = Path("t.dbf"), memoFile = Path("t.FPT");
  const Files tableFiles = {{table, TableBytes(spec)}, {memoFile, memo.bytes()}};
  std::string templateFile;
  // Saves the view, with the first column hidden when hide is set.
  auto save = [&](bool hide) {
    OpenRun();
    char path[kPathMax];
    ASSERT_TRUE(TemplatePath(*b, path));
    templateFile = path;
    if (hide) {
      HideColumn(*b);
      DrawGrid(*b);
    }
    EXPECT_TRUE(SaveTemplate(*b, kSaveAutomatic));
    CloseRun();
  };
  auto saved = [&](const Files& before, bool hide) {
    MemoryVolume volume;
    for (const auto& [path, bytes] : before) volume.Put(path, bytes);
    save(hide);
    return volume.Now();
  };
  const Bytes first = saved(tableFiles, false).at(templateFile);
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier template" : "the first template");
    Files before = tableFiles;
    if (earlier) before[templateFile] = first;
    const Bytes complete = saved(before, true).at(templateFile);
    ASSERT_NE(complete, first);
    auto run = [&] { save(true); };
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      if (left.count(templateFile) == 0) {
        EXPECT_FALSE(earlier) << "R1: the old template was removed";
      } else {
        EXPECT_TRUE(left.at(templateFile) == complete || (earlier && left.at(templateFile) == first))
            << "V1: a part of a template stands under its name";
      }
      const std::vector<std::string> strays = Strays(left, {table, memoFile, templateFile});
      EXPECT_LE(strays.size(), 1u) << "R2";
      for (const std::string& stray : strays) {
        EXPECT_EQ(stray.rfind(templateFile, 0), 0u) << stray << " lies beside the template (R2)";
        EXPECT_NE(stray, templateFile);
      }
      if (end) {
        EXPECT_EQ(left.at(templateFile), complete);
        EXPECT_TRUE(strays.empty()) << "R5";
      }
    });
    std::printf("[ cut-offs ] template save%s: %u\n", earlier ? " over an earlier one" : "", cuts);
  }
}

}  // namespace
