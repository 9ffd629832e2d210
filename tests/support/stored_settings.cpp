// Reading and writing the settings key through the platform's registry, inside
// the script's own registry.
#include "stored_settings.h"

#include <cstring>
#include <ostream>

#include "platform/platform.h"
#include "run/settings.h"

void PrintTo(const StoredValue& value, std::ostream* os) {
  *os << (value.type == kRegDword ? "dword" : value.type == kRegSz ? "text" : "type ?") << " [";
  for (const unsigned char c : value.bytes)
    if (c >= 0x20 && c < 0x7F) *os << c;
    else *os << "\\x" << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  *os << "]";
}

StoredValue DwordValue(uint32_t value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return {kRegDword, bytes};
}

StoredValue TextValue(const std::string& text) { return {kRegSz, text + std::string(1, '\0')}; }

void PutSetting(const Script& s, const char* name, const StoredValue& value) {
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr)) {
    PlatRegSetValue(key, name, value.type, value.bytes.data(), static_cast<uint32_t>(value.bytes.size()));
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
}

std::optional<StoredValue> GetSetting(const Script& s, const char* name) {
  std::optional<StoredValue> found;
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kSettingsKey, nullptr)) {
    char data[2048];
    uint32_t type = 0, size = sizeof data;
    if (PlatRegQueryValue(key, name, &type, data, &size)) found = StoredValue{type, std::string(data, size)};
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
  return found;
}

std::map<std::string, StoredValue> DialogSettings(const Script& s) {
  std::map<std::string, StoredValue> values;
  for (const char* name : {"CodeDefault", "ShowRecNum", "ShowMemoFull", "ExpSep", "AutoSave", "IndexStale",
                           "IndexFlag", "MaskChar", "Colors", "CodeTable", "MemExt"})
    if (auto value = GetSetting(s, name)) values[name] = *value;
  return values;
}
