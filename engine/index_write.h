// Keeping the tags of an index file current, one record at a time: the key
// a record's bytes give each tag (none where the FOR clause leaves it out),
// inserted and removed in each format's own pages (a page split or an
// emptied page taken out as the format does it). A record's change goes in
// two steps around the write of the record itself:
//   IndexAddKeys     before the record is written: the new keys go in;
//   IndexDropKeys    after it is written: the old keys come out.
// A crash between them leaves one extra entry for the record, never a
// missing one (index_write.cpp's invariants). Tags whose keys are the same
// before and after cost nothing. The file's pageReads and pageWrites count
// what each change costs.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_file.h"

// The key of tag for the record bytes record with number recno; *included
// is false where the tag's FOR clause leaves the record out. kIndexNotCurrent
// for a tag that cannot be kept current.
int IndexRecordKey(const IndexFile& ix, const IndexTag& tag, const DbfTable& table, const uint8_t* record,
                   uint32_t recno, uint8_t* key, bool* included);

// The first tag of ix that cannot be kept current, or -1 when all can.
int IndexStaleTag(const IndexFile& ix);

// One entry into or out of a tag. IndexRemoveEntry answers kIndexEnd when
// the tag has no such entry (nothing is written).
int IndexInsertEntry(IndexFile& ix, uint16_t tag, const uint8_t* key, uint32_t recno);
int IndexRemoveEntry(IndexFile& ix, uint16_t tag, const uint8_t* key, uint32_t recno);

// The two steps of a record's change from oldRecord to newRecord (oldRecord
// null: a record appended; newRecord null in IndexDropKeys: the record is
// gone). Nothing is written, and kIndexNotCurrent or kIndexReadOnly
// answered, when a tag cannot be kept current or the file is read-only.
int IndexAddKeys(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                 const uint8_t* newRecord);
int IndexDropKeys(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                  const uint8_t* newRecord);
