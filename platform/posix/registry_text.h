// Internal to platform/posix: the registry file's text, REGEDIT4 style, read
// into keys and values and written back. Reading is lenient: a line it cannot
// make sense of is skipped, so a damaged file reads as missing values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RegValue {
  std::string name;
  uint32_t type;
  std::string bytes;  // the value's bytes exactly as stored
};

struct RegKeyText {
  std::string path;  // as written between the brackets
  std::vector<RegValue> values;
};

struct RegDocument {
  std::vector<RegKeyText> keys;
};

RegDocument ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegDocument& document);

// ASCII case-insensitive equality, the registry's rule for key and value names.
bool RegNamesEqual(std::string_view a, std::string_view b);
RegKeyText* FindRegKey(RegDocument& document, std::string_view path);
RegValue* FindRegValue(RegKeyText& key, std::string_view name);
