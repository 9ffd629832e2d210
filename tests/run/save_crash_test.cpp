// The run's saves cut off by a crash at every change they make. The
// view template's save runs on the in-memory volume, in every state its page
// cache could leave (V1, V2 of
// view_template.cpp over R1-R5): under the template's name stands the old
// template (or none) or the complete new one, and besides the table, its
// memo file and the template at most one temporary file is left, never under
// a name the loader would read. The settings' registry file is written with
// the system's own calls, so its writer runs in a traced child process that
// is killed after each change and flush, and what a power cut there would
// leave is told from its flushes (G1-G3 of platform/posix/registry.cpp).
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>


#include "crash_unit.h"
#include "run/settings.h"
#include "run/template_path.h"
#include "run/view_template.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "table_bytes.h"
#include "traced_child.h"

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

#if defined(TABULOR_TRACED_CHILD)

namespace {

namespace fs = std::filesystem;

// Every file of a folder and its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

// What a power cut would leave of a folder, told from a traced child's calls
// as they return: a file's bytes as its last fsync left them (a file that
// was there at the start, as it was), the folder's names as its last fsync
// left them. A file never flushed has lost its bytes.
class PowerCut {
 public:
  explicit PowerCut(const fs::path& folder) : folder_(folder), names_(Names(folder)) {
    for (const auto& [name, bytes] : FolderFiles(folder)) bytes_[names_.at(name)] = bytes;
  }
  void Observe(pid_t child, const user_regs_struct& r) {
    if (!FlushesAFile(r) || static_cast<int64_t>(r.rax) != 0) return;
    const std::string open = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(r.rdi);
    struct stat info {}, folder {};
    if (stat(open.c_str(), &info) != 0 || stat(folder_.c_str(), &folder) != 0) return;
    if (info.st_ino == folder.st_ino) {
      names_ = Names(folder_);
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream in(open, std::ios::binary);
      bytes_[info.st_ino] = {std::istreambuf_iterator<char>(in), {}};
    }
  }
  std::map<std::string, std::string> Left() const {
    std::map<std::string, std::string> files;
    for (const auto& [name, inode] : names_) files[name] = bytes_.count(inode) ? bytes_.at(inode) : "";
    return files;
  }

 private:
  static std::map<std::string, ino_t> Names(const fs::path& folder) {
    std::map<std::string, ino_t> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      struct stat info {};
      if (stat(entry.path().c_str(), &info) == 0) names[entry.path().filename().string()] = info.st_ino;
    }
    return names;
  }

  fs::path folder_;
  std::map<std::string, ino_t> names_;
  std::map<ino_t, std::string> bytes_;
};

bool ChangesOrFlushes(const user_regs_struct& r) { return ChangesAFile(r) || FlushesAFile(r); }

void PutFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void SetText(PlatRegKey key, const char* name, const char* text) {
  PlatRegSetValue(key, name, kRegSz, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

// Settings of a key: two values changed, one added.
void ChangeSettings(const char* subKey) {
  PlatRegKey key = PlatRegOpenKey(subKey, nullptr);
  SetText(key, "MemExt", "DBT:FPT");
  SetText(key, "Colors", "abcdefghijklmnopqrs");
  const uint32_t on = 1;
  PlatRegSetValue(key, "AutoSave", kRegDword, &on, 4);
  PlatRegCloseKey(key);
}

// G1-G3 of the registry writer: under the registry file's name stands the
// old text or the whole text of a completed save, and at most one temporary
// file beside it, which never takes the file's name.
TEST_F(SaveCrash, ASettingsSaveLeavesTheOldFileOrACompleteNewOne) {
  const fs::path settings = folder / "settings";
  fs::create_directories(settings);
  const fs::path file = settings / "registry.reg";
  const std::string saved = std::getenv("TABULOR_REGISTRY");
  ::setenv("TABULOR_REGISTRY", file.c_str(), 1);
  {
    PlatRegKey key = PlatRegOpenKey("Software\\Other", nullptr);
    SetText(key, "Kept", "as it was");
    PlatRegCloseKey(key);
    key = PlatRegOpenKey(kSettingsKey, nullptr);
    SetText(key, "MemExt", "DBF:");
    SetText(key, "Colors", "");
    PlatRegCloseKey(key);
  }
  const std::string old = FolderFiles(settings).at("registry.reg");
  const struct {
    const char* name;
    const char* subKey;  // kSettingsKey exists in the old file; the other not
  } cases[] = {{"a key's values", kSettingsKey}, {"a new key and its values", "Software\\Far\\Plugins\\Fresh"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text of every save the writer completes, in order.
    std::vector<std::string> states = {old};
    PutFile(file, old);
    if (std::strcmp(c.subKey, kSettingsKey) != 0) {
      PlatRegCloseKey(PlatRegOpenKey(c.subKey, nullptr));  // a new key is written at once
      states.push_back(FolderFiles(settings).at("registry.reg"));
    }
    PutFile(file, old);
    ChangeSettings(c.subKey);
    states.push_back(FolderFiles(settings).at("registry.reg"));
    ASSERT_NE(states.back(), old);
    auto body = [&] { ChangeSettings(c.subKey); };
    PutFile(file, old);
    const uint32_t changes = KilledAt(body, ChangesOrFlushes, 0, kKillAfterSuccess);
    ASSERT_GE(changes, 3u);  // created, written, renamed (and the flushes)
    for (uint32_t k = 1; k <= changes; ++k) {
      SCOPED_TRACE("killed after change or flush " + std::to_string(k) + " of " + std::to_string(changes));
      fs::remove_all(settings);
      fs::create_directories(settings);
      PutFile(file, old);
      PowerCut cut(settings);
      KilledAt(body, ChangesOrFlushes, k, kKillAfterSuccess,
               [&](pid_t child, const user_regs_struct& r) { cut.Observe(child, r); });
      // The process killed there, and the power cut there.
      for (const auto& left : {FolderFiles(settings), cut.Left()}) {
        ASSERT_EQ(left.count("registry.reg"), 1u) << "G1: the registry file is never missing";
        EXPECT_NE(std::find(states.begin(), states.end(), left.at("registry.reg")), states.end())
            << "G1: a text that no completed save wrote:\n" << left.at("registry.reg");
        EXPECT_LE(left.size(), 2u) << "G1: one temporary file at most";
        if (k == changes) {
          EXPECT_EQ(left.at("registry.reg"), states.back());
          EXPECT_EQ(left.size(), 1u) << "G2: no temporary file after the save";
        }
      }
    }
    std::printf("[ cut-offs ] settings save, %s: %u\n", c.name, changes);
  }
  ::setenv("TABULOR_REGISTRY", saved.c_str(), 1);
}

}  // namespace

#endif
