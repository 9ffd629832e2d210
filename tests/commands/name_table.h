// A table of one C field NAME holding the given texts, for the search and
// replace scenarios.
#pragma once

#include <string>
#include <vector>

#include "table_bytes.h"

inline TableSpec Names(const std::vector<std::string>& names, uint16_t length = 14) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"NAME", 'C', length}};
  for (const std::string& n : names) spec.records.push_back(RecordBytes().CText(n, length));
  return spec;
}
