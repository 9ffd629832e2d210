// A link planted under every temporary name a writer may take, each leading
// to a file that does not exist in another folder (a victim's): the pack,
// the text, sorted and DBF exports (with their spill files and the pair's
// copy of the old memo file), the import's scratch file, the view template,
// the settings and the memo editor's file each make their temporary file
// under a free name past the links, and no link is followed: nothing is
// created in the victim's folder, and every link stays a link (R2).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "commands/memo_edit.h"
#include "engine/temporary_files.h"
#include "export_unit.h"
#include "hosts/core/host_state.h"
#include "run/settings.h"
#include "run/template_path.h"
#include "run/view_template.h"
#include "screen/columns.h"
#include "transfer/export_walk.h"
#include "transfer/import.h"
#include "transfer/pack.h"

namespace {

namespace fs = std::filesystem;

// A table of a name and a memo, three records, the second deleted.
TableSpec Notes(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 4}};
  for (int i = 1; i <= 3; ++i) {
    RecordBytes r;
    if (i == 2) r.Deleted();
    spec.records.push_back(
        r.CText("name " + std::to_string(i), 12).I32(static_cast<int32_t>(memo.Add("memo " + std::to_string(i)))));
  }
  return spec;
}

class PlantedLinks : public ExportUnit {
 protected:
  void SetUp() override {
    ExportUnit::SetUp();
    victim = folder / "victim";
    fs::create_directories(victim);
    MemoBytes memo(2, 64);
    const TableSpec spec = Notes(memo);
    std::ofstream(folder / "t.fpt", std::ios::binary)
        .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
    Open(spec);
    CloseTable(b->table);
    OpenAsRun(tablePath);  // the screen too, which the template keeps the window of
    ASSERT_NE(b->table.memoFile, kNoFile);
    savedTemp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", folder.c_str(), 1);  // the host's temporary folder
  }
  void TearDown() override {
    if (savedTemp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", savedTemp.c_str(), 1);
    ExportUnit::TearDown();
  }

  // Links under the first names of the tags beside path, each to a name of
  // its own in the victim's folder.
  std::vector<fs::path> Plant(const std::string& beside) {
    std::vector<fs::path> links;
    for (const char* tag : {"", "s", "w"}) {
      for (int n = 0; n < 3; ++n) {
        char name[kTemporaryPathMax];
        EXPECT_TRUE(PlatTemporaryName(beside.c_str(), tag, n, name, sizeof name));
        const fs::path to = victim / ("planted-" + std::to_string(links.size()));
        fs::create_symlink(to, name);
        links.push_back(name);
      }
    }
    return links;
  }

  fs::path victim;
  std::string savedTemp;
};

TEST_F(PlantedLinks, NoWriterFollowsALinkUnderATemporaryName) {
  const struct {
    const char* name;
    std::function<std::vector<std::string>()> beside;  // the files the temporary files go beside
    std::function<bool(Browser& b)> write;  // true when the writer succeeded
  } cases[] = {
      {"text export", [&] { return std::vector<std::string>{(folder / "out.txt").string()}; },
       [&](Browser& b) {
         Target("out");
         b.exportFormat = 0;
         return RunExport() == 0;
       }},
      {"sorted export with spill files", [&] { return std::vector<std::string>{(folder / "sorted.txt").string()}; },
       [&](Browser& b) {
         Target("sorted");
         b.exportFormat = 0;
         b.sortField1 = 0;
         b.sortMemory = 1;  // runs of the fewest entries: the runs spill
         const bool done = RunExport() == 0;
         b.sortField1 = -1;
         b.sortMemory = 0;
         return done;
       }},
      {"DBF export, then another over its pair",
       [&] { return std::vector<std::string>{(folder / "pair.dbf").string(), (folder / "pair.FPT").string()}; },
       [&](Browser& b) {
         Target("pair");
         b.exportFormat = 2;
         // The second replaces the table, the memo file and keeps a copy of
         // the old memo file beside it.
         return RunExport() == 0 && RunExport() == 0;
       }},
      {"view template",
       [&] {
         char path[kPathMax];
         EXPECT_TRUE(TemplatePath(*b, path));
         fs::create_directories(fs::path(path).parent_path());
         return std::vector<std::string>{path};
       },
       [](Browser& b) { return SaveTemplate(b, kSaveAutomatic); }},
      {"settings", [&] { return std::vector<std::string>{(folder / "registry.reg").string()}; },
       [](Browser&) {
         PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr);
         PlatRegSetValue(key, "Planted", kRegSz, "yes", 4);
         return PlatRegCloseKey(key);
       }},
      {"memo editor's file", [&] { return std::vector<std::string>{(folder / "memo").string()}; },
       [&](Browser& b) {
         static std::string edited;
         Host().frontEnd.runEditor = [](void*, const char* file, const char*, uint32_t, int) {
           edited = fs::is_symlink(file) ? "a link" : file;
           std::ofstream(file, std::ios::binary) << "edited";
           return static_cast<int>(kEditorSaved);
         };
         b.currentColumn = b.currentColumn->next;  // NOTE
         EditMemo(b);
         b.currentColumn = ShownHead(b);
         return edited.find(".~tab") != std::string::npos;
       }},
      {"import with its scratch file", [&] { return std::vector<std::string>{tablePath}; },
       [&](Browser& b) {
         fs::copy_file(tablePath, folder / "s.dbf");
         fs::copy_file(folder / "t.fpt", folder / "s.fpt");
         for (char c : (folder / "s.dbf").string()) Queue({static_cast<unsigned char>(c)});
         Queue({KEY_ENTER});
         return ImportRecords(b) == kCommandChanged;
       }},
      {"pack", [&] { return std::vector<std::string>{tablePath}; },
       [&](Browser& b) {
         Queue({KEY_ENTER});
         return PackTable(b) == kCommandChanged;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fs::path> links;
    for (const std::string& beside : c.beside()) {
      const std::vector<fs::path> planted = Plant(beside);
      links.insert(links.end(), planted.begin(), planted.end());
    }
    EXPECT_TRUE(c.write(*b));
    EXPECT_TRUE(fs::is_empty(victim)) << "a link was followed";
    for (const fs::path& link : links) {
      EXPECT_TRUE(fs::is_symlink(link)) << link << " was taken over";
      fs::remove(link);
    }
    EXPECT_TRUE(StrayFiles().empty()) << StrayFiles().front();
  }
}

}  // namespace
