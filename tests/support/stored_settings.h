// The plug-in's settings key of a script's registry, for tests that set
// values before a run and read them back after it: one value by name, or
// all nine the configuration dialog edits.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "hosts/script/script_host.h"

struct StoredValue {
  uint32_t type = 0;  // kRegSz or kRegDword
  std::string bytes;  // as stored, terminator included for texts
  bool operator==(const StoredValue&) const = default;
};

void PrintTo(const StoredValue& value, std::ostream* os);

StoredValue DwordValue(uint32_t value);
// A REG_SZ value with its terminator.
StoredValue TextValue(const std::string& text);

void PutSetting(const Script& s, const char* name, const StoredValue& value);
std::optional<StoredValue> GetSetting(const Script& s, const char* name);
// The eleven values of the configuration dialog that are present.
std::map<std::string, StoredValue> DialogSettings(const Script& s);
