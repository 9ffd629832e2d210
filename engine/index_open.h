// Opening index files for an open table: one file by its path, or every
// index of a table: its structural .CDX or .MDX (same base name, header
// byte 28 bit 0x01), always, and the .NDX, .NTX and .IDX files beside it
// whose key expressions name only this table's fields, in the order the
// folder lists them. Each tag is compiled against the table and told
// whether it can be kept current (IndexTag::stale).
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_file.h"

inline constexpr uint32_t kTableIndexMax = 16;

// Opens path as an index of table (format by its extension, any case:
// .cdx .idx .mdx .ndx .ntx; an .idx compact or standard by its header).
// alias is the table's base name, for ALIAS->FIELD keys (null: none). A file
// that opens only for reading is opened so (ix.readOnly). After a failure
// ix is closed.
int OpenIndexFile(IndexFile& ix, const char* path, const DbfTable& table, const char* alias,
                  uint8_t readOnly);

struct TableIndexes {
  IndexFile files[kTableIndexMax];
  uint8_t kept[kTableIndexMax] = {};  // kept current on every change (index_set.h)
  uint16_t count = 0;
  uint8_t structuralMissing = 0;  // byte 28 names a structural index that is not there
  int structuralCode = kIndexOk;  // why the structural index did not open
};

// The indexes of table, opened from tablePath. Files that do not open are
// left out (the structural one with its code in structuralCode).
void OpenTableIndexes(const DbfTable& table, const char* tablePath, uint8_t readOnly, TableIndexes* out);
void CloseTableIndexes(TableIndexes* set);
