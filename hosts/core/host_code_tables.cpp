// Code tables: DecodeTable maps a byte of the table's charset to OEM,
// EncodeTable OEM to the charset; a character the other side lacks keeps
// ASCII bytes as they are and becomes '?' otherwise. Upper and lower case
// are in the table's charset. Table n past the last answers -1 with
// identity tables; FCT_DETECT detects nothing (-1).
#include "hosts/core/host_code_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/host_codepages.h"
#include "hosts/core/host_state.h"

namespace {

void Identity(CharTableSet* set) {
  std::memset(set, 0, sizeof *set);
  for (int b = 0; b < 256; ++b) {
    const unsigned char c = static_cast<unsigned char>(b);
    set->DecodeTable[b] = set->EncodeTable[b] = c;
    set->UpperTable[b] = OemUpper(c);
    set->LowerTable[b] = OemLower(c);
  }
}

struct Cache {
  std::vector<std::string> names;
  int oemCodePage = -1;
  std::vector<CharTableSet> tables;
};

const std::vector<CharTableSet>& Tables() {
  static Cache cache;
  const HostSettings& s = Host().settings;
  if (cache.names != s.codeTables || cache.oemCodePage != CodePagesOem()) {
    cache.names = s.codeTables;
    cache.oemCodePage = CodePagesOem();
    cache.tables.clear();
    for (const std::string& name : s.codeTables) {
      CharTableSet set;
      if (CodeTableBuild(name.c_str(), &set)) cache.tables.push_back(set);
    }
  }
  return cache.tables;
}

}  // namespace

bool CodeTableBuild(const char* charset, CharTableSet* set) {
  uint32_t table[256];
  if (!PlatCharsetToUnicode(charset, table)) return false;
  PlatCharsetTables tables;
  PlatBuildCharsetTables(table, OemTable(), &tables);
  std::memset(set, 0, sizeof *set);
  // The four tables stand in the same order at the start of both records.
  static_assert(sizeof tables == offsetof(CharTableSet, TableName));
  std::memcpy(set, &tables, sizeof tables);
  std::snprintf(set->TableName, sizeof set->TableName, "%s", charset);
  return true;
}

int HOST_API HostCharTable(int command, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return -1;
  if (command == FCT_DETECT) return -1;
  const std::vector<CharTableSet>& tables = Tables();
  CharTableSet set;
  int answer = -1;
  if (command >= 0 && command < static_cast<int>(tables.size())) {
    set = tables[command];
    answer = command;
  } else {
    Identity(&set);
  }
  std::memcpy(buffer, &set, std::min<size_t>(bufferSize, sizeof set));
  return answer;
}
