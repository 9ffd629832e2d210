// Reads the host settings; defaults: the locale's language, the platform's
// code pages (from the locale), and the code-table list kDefaultCodeTables.
#include "hosts/core/host_settings.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

bool ReadText(PlatRegKey key, const char* name, std::string* out) {
  char buffer[1024];
  uint32_t type = 0, size = sizeof buffer - 1;
  if (!PlatRegQueryValue(key, name, &type, buffer, &size) || type != kRegSz) return false;
  buffer[size] = 0;
  *out = buffer;
  return !out->empty();
}

bool ReadNumber(PlatRegKey key, const char* name, int* out) {
  uint32_t type = 0, value = 0, size = sizeof value;
  if (!PlatRegQueryValue(key, name, &type, &value, &size) || type != kRegDword || value == 0) return false;
  *out = static_cast<int>(value);
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> names;
  std::string name;
  for (char c : text + ";") {
    if (c == ';' || c == ',') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else if (c != ' ') {
      name.push_back(c);
    }
  }
  return names;
}

}  // namespace

std::string HostLocaleLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::strncmp(value, "ru", 2) == 0 ? "Russian" : "English";
  }
  return "English";
}

void HostLoadSettings(HostSettings* settings, bool readRegistry) {
  *settings = HostSettings{};
  settings->oemCodePage = PlatOemCodePage();
  settings->ansiCodePage = PlatAnsiCodePage();
  settings->language = HostLocaleLanguage();
  settings->helpLanguage = settings->language;
  std::string tables = kDefaultCodeTables;
  if (PlatRegKey key = readRegistry ? PlatRegOpenKey(kHostSettingsKey, nullptr) : nullptr) {
    ReadText(key, "Language", &settings->language);
    settings->helpLanguage = settings->language;
    ReadText(key, "HelpLanguage", &settings->helpLanguage);
    settings->oemNamed = ReadNumber(key, "OemCodePage", &settings->oemCodePage);
    settings->ansiNamed = ReadNumber(key, "AnsiCodePage", &settings->ansiCodePage);
    ReadText(key, "CodeTables", &tables);
    PlatRegCloseKey(key);
  }
  settings->codeTables = SplitList(tables);
}
