// The screen-test fixture.
#include "screen_test.h"

#include <cstdlib>
#include <fstream>

#include "hosts/core/host_settings.h"
#include "platform/platform.h"
#include "test_system.h"

namespace {

// On Windows the plug-in keeps the view template of a table named without a
// folder beside its module, where every test's "t.dbf" would find the one an
// earlier test saved: each test starts and ends without them.
void RemoveModuleTemplates() {
#if defined(_WIN32)
  std::error_code ignored;
  const std::filesystem::path module(TABULOR_PLUGIN_MODULE);
  for (const auto& entry : std::filesystem::directory_iterator(module.parent_path(), ignored))
    if (entry.path().extension() == ".tpl") std::filesystem::remove(entry.path(), ignored);
#endif
}

// A run that did not answer kRunOk (a key name the host does not know, a
// module that did not load) fails the test: what it saw is not the scenario
// it meant.
void ExpectRunsOk(const Script& s) { EXPECT_EQ(s.failed, "") << "a run of the script failed"; }

}  // namespace

void ScreenTest::SetUp() {
  folder = TestFolder("screen");
#if !defined(_WIN32)
  // View templates go to the run's own folder (on Windows they lie beside
  // the module, as the plug-in keeps them).
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
#endif
  RemoveModuleTemplates();
  Start();
}

void ScreenTest::TearDown() {
  ExpectRunsOk(s);
  RemoveModuleTemplates();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string ScreenTest::Path(const std::string& name) const { return (folder / name).string(); }

std::string ScreenTest::Put(const std::string& name, const TableSpec& spec) {
  const Bytes bytes = TableBytes(spec);
  std::ofstream out(Path(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return name;
}

Script& ScreenTest::Start(int width, int height) {
  ExpectRunsOk(s);
  s = ScriptFor(TABULOR_PLUGIN_MODULE, folder.string());
  // The host's code pages and language are fixed for the tests: OEM 437,
  // ANSI 1252, English, whatever the locale of the run.
  ScriptHostSettings(s, 437, 1252, "English");
  s.width = width;
  s.height = height;
  return s;
}

const ScriptScreen& ScreenTest::Run(const std::string& commandLine) {
  RunCommandLine(s, commandLine);
  return s.last;
}

TableSpec PeopleTable(int records) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5}, {"WHEN", 'D', 8}};
  for (int i = 1; i <= records; ++i) {
    char name[16], qty[12], date[12];
    std::snprintf(name, sizeof name, "Name %d", i);
    std::snprintf(qty, sizeof qty, "%5d", i * 10);
    std::snprintf(date, sizeof date, "2024%02d%02d", 1 + i % 12, 1 + i % 28);
    spec.records.push_back(RecordBytes().CText(name, 12).Text(qty, 5).Text(date, 8));
  }
  return spec;
}

void UseHostCodePages(const Script& s, uint32_t oem, uint32_t ansi) {
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kHostSettingsKey, nullptr)) {
    for (const auto& [name, page] : {std::pair{"OemCodePage", oem}, std::pair{"AnsiCodePage", ansi}}) {
      if (page != 0) PlatRegSetValue(key, name, kRegDword, &page, sizeof page);
      else PlatRegDeleteValue(key, name);
    }
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
}
