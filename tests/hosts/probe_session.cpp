// The probe script helpers: folders under the system's temporary folder,
// one per script, and the scenario call through the probe's command line.
#include "tests/hosts/probe_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "hosts/core/host_settings.h"
#include "platform/platform.h"
#include "test_system.h"

namespace {

std::string NewFolder() {
  // The count gives each call in this process its own name, tabulor-host-1, then tabulor-host-2; a
  // new process starts again at 1.
  static int counter = 0;
  return FreshFolder("tabulor-host-" + std::to_string(++counter)).string();
}

// Opens the host's settings key in the script's registry.
PlatRegKey HostSettingsKey(const Script& s) {
  // The script's registry must be current before the key is opened, and it stays so until
  // CloseHostSettingsKey, so the two calls go in pairs.
  ScriptRegistryBegin(s);
  return PlatRegOpenKey(kHostSettingsKey, nullptr);
}

void CloseHostSettingsKey(PlatRegKey key) {
  PlatRegCloseKey(key);
  ScriptRegistryEnd();
}

}  // namespace

Script ProbeScript() { return ScriptFor(TABULOR_PROBE_MODULE, NewFolder()); }

int RunScenario(Script& s, Scenario scenario) {
  char text[64];
  // The probe reads this address back with sscanf and the same %p. A Scenario is a plain function
  // pointer, so a lambda passed here cannot capture and hands its results out through statics.
  std::snprintf(text, sizeof text, "call %p", reinterpret_cast<void*>(scenario));
  return RunCommandLine(s, text);
}

void SetHostNumber(const Script& s, const char* name, uint32_t value) {
  const PlatRegKey key = HostSettingsKey(s);
  PlatRegSetValue(key, name, kRegDword, &value, sizeof value);
  CloseHostSettingsKey(key);
}

void SetHostText(const Script& s, const char* name, const char* value) {
  const PlatRegKey key = HostSettingsKey(s);
  // The size counts the closing NUL: "English" is stored as 8 bytes.
  PlatRegSetValue(key, name, kRegSz, value, static_cast<uint32_t>(std::strlen(value) + 1));
  CloseHostSettingsKey(key);
}

void WriteFolderFile(const Script& s, const std::string& name, const std::string& bytes) {
  // Binary mode keeps line ends as given; the temporary stream closes the file when the statement
  // ends.
  std::ofstream(std::filesystem::path(s.folder) / name, std::ios::binary) << bytes;
}

FarDialogItem Item(int type, int x1, int y1, int x2, int y2, const char* data, uint32_t flags) {
  FarDialogItem it{};
  it.Type = type;
  it.X1 = x1;
  it.Y1 = y1;
  it.X2 = x2;
  it.Y2 = y2;
  it.Flags = flags;
  // Text too long for Data is cut and still ends in NUL; "%s" keeps percent signs in data literal.
  std::snprintf(it.Data, sizeof it.Data, "%s", data);
  return it;
}
