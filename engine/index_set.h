// The operations on a table's whole set of indexes (index_open.h) that the
// browse screen's commands call: which tag stops a change, the two steps
// of a record's change over every kept file, and the rebuild of them all.
// A structural file is always kept; a file found beside the table is kept
// when the user chose it (TableIndexes::kept).
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_open.h"

// The first kept file and tag that cannot be kept current (for the message
// that names the file, the tag and its expression): true when there is one.
bool FindStaleTag(const TableIndexes& set, uint16_t* file, uint16_t* tag);

// The two steps of a record's change (index_write.h) over every kept file.
// Nothing is written, and kIndexNotCurrent or kIndexReadOnly answered, when
// any kept file cannot take the change; otherwise the first failure's code.
int SetAddKeys(TableIndexes& set, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
               const uint8_t* newRecord);
int SetDropKeys(TableIndexes& set, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                const uint8_t* newRecord);

// Every kept file rebuilt from table (after a pack, or on request); the
// first failure's code, the files after it left as they were.
int RebuildKeptIndexes(TableIndexes& set, DbfTable& table, const char* alias);
