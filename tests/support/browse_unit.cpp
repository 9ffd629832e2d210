// The direct-call fixture: heap, Browser and a private registry.
#include "browse_unit.h"

#include <cstdlib>

#include "engine/engine_heap.h"
#include "run/settings.h"
#include "test_system.h"

void BrowseUnit::SetUp() {
  folder = TestFolder("browse");
  ::setenv("TABULOR_REGISTRY", (folder / "registry.reg").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);  // view templates
  runHeap = PlatHeapCreate(0x20000);
  SetEngineHeap(runHeap);
  b = NewBrowser();
  browser = b;
}

void BrowseUnit::TearDown() {
  // A test that armed a fault or left its table open ends the same way.
  PlatDisarmFaults();
  if (b) CloseTable(b->table);
  browser = nullptr;
  SetEngineHeap(nullptr);
  PlatHeapDestroy(runHeap);
  runHeap = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void BrowseUnit::PutBytes(const char* name, const std::string& bytes) {
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr);
  ASSERT_NE(key, nullptr);
  PlatRegSetValue(key, name, kRegSz, bytes.data(), static_cast<uint32_t>(bytes.size()));
  PlatRegCloseKey(key);
}

void BrowseUnit::PutText(const char* name, const std::string& text) {
  PutBytes(name, std::string(text.c_str(), text.size() + 1));
}

void BrowseUnit::PutDword(const char* name, uint32_t value) {
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr);
  ASSERT_NE(key, nullptr);
  PlatRegSetValue(key, name, kRegDword, &value, sizeof value);
  PlatRegCloseKey(key);
}

bool BrowseUnit::GetText(const char* name, std::string* text) {
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr);
  char data[1024];
  uint32_t type = 0, size = sizeof data;
  const bool found = key && PlatRegQueryValue(key, name, &type, data, &size) && type == kRegSz;
  if (found) text->assign(data, size);
  if (key) PlatRegCloseKey(key);
  return found;
}

bool BrowseUnit::GetDword(const char* name, uint32_t* value) {
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr);
  uint32_t type = 0, size = sizeof *value;
  const bool found = key && PlatRegQueryValue(key, name, &type, value, &size) && type == kRegDword;
  if (key) PlatRegCloseKey(key);
  return found;
}
