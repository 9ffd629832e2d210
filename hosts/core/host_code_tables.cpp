// Code tables: DecodeTable maps a byte of the table's charset to OEM,
// EncodeTable OEM to the charset; a character the other side lacks keeps
// ASCII bytes as they are and becomes '?' otherwise. Upper and lower case
// are in the table's charset. Table n past the last answers -1 with
// identity tables; FCT_DETECT detects nothing (-1).
#include "hosts/core/host_code_tables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/host_codepages.h"
#include "hosts/core/host_state.h"

namespace {

// Builds byte tables between a charset and the OEM code page and copies them out on request.
// CodeTableBuild goes through Unicode, looking up each byte's code point in the other side's
// table. Tables keeps the built sets until the settings they came from change, and HostCharTable
// copies one of them, or identity tables, into the caller's buffer.
unsigned char Fallback(int b) { return b < 0x80 ? static_cast<unsigned char>(b) : '?'; }

// The lowest byte wins when a code point occurs twice.
int Find(const uint32_t table[256], uint32_t u) {
  for (int b = 0; b < 256; ++b)
    if (table[b] == u) return b;
  return -1;
}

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
  // The OEM page is compared too, because every set is built against it.
  if (cache.names != s.codeTables || cache.oemCodePage != s.oemCodePage) {
    cache.names = s.codeTables;
    cache.oemCodePage = s.oemCodePage;
    cache.tables.clear();
    for (const std::string& name : s.codeTables) {
      CharTableSet set;
      // A charset that cannot be built is left out and the later ones move down: if the second of
      // three fails, the third becomes table 1.
      if (CodeTableBuild(name.c_str(), &set)) cache.tables.push_back(set);
    }
  }
  return cache.tables;
}

}  // namespace

bool CodeTableBuild(const char* charset, CharTableSet* set) {
  uint32_t table[256];
  if (!PlatCharsetToUnicode(charset, table)) return false;
  const uint32_t* oem = OemTable();
  std::memset(set, 0, sizeof *set);
  for (int b = 0; b < 256; ++b) {
    // Control bytes stand for themselves. kNoChar is tested first, or Find could match an empty
    // slot of the other table.
    const int o = b < 0x20 ? b : (table[b] == kNoChar ? -1 : Find(oem, table[b]));
    set->DecodeTable[b] = o >= 0 ? static_cast<unsigned char>(o) : Fallback(b);
    const int e = b < 0x20 ? b : (oem[b] == kNoChar ? -1 : Find(table, oem[b]));
    set->EncodeTable[b] = e >= 0 ? static_cast<unsigned char>(e) : Fallback(b);
    // A letter whose other case the charset lacks keeps its own byte.
    const int up = table[b] == kNoChar ? -1 : Find(table, UnicodeUpper(table[b]));
    const int low = table[b] == kNoChar ? -1 : Find(table, UnicodeLower(table[b]));
    set->UpperTable[b] = static_cast<unsigned char>(up >= 0 ? up : b);
    set->LowerTable[b] = static_cast<unsigned char>(low >= 0 ? low : b);
  }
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
