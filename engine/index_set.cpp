// Operations over the kept files of a table's index set.
#include "engine/index_set.h"

#include "engine/index_build.h"
#include "engine/index_write.h"

namespace {

int CheckKept(const TableIndexes& set) {
  uint16_t file = 0, tag = 0;
  if (FindStaleTag(set, &file, &tag)) return kIndexNotCurrent;
  for (uint32_t i = 0; i < set.count; ++i)
    if (set.kept[i] && set.files[i].readOnly) return kIndexReadOnly;
  return kIndexOk;
}

}  // namespace

bool FindStaleTag(const TableIndexes& set, uint16_t* file, uint16_t* tag) {
  for (uint16_t i = 0; i < set.count; ++i) {
    if (!set.kept[i]) continue;
    const int stale = IndexStaleTag(set.files[i]);
    if (stale >= 0) {
      *file = i;
      *tag = static_cast<uint16_t>(stale);
      return true;
    }
  }
  return false;
}

namespace {

using KeyStep = int (*)(IndexFile&, const DbfTable&, uint32_t, const uint8_t*, const uint8_t*);

int EveryKept(TableIndexes& set, KeyStep step, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
              const uint8_t* newRecord) {
  int code = CheckKept(set);
  for (uint32_t i = 0; code == kIndexOk && i < set.count; ++i)
    if (set.kept[i]) code = step(set.files[i], table, recno, oldRecord, newRecord);
  return code;
}

}  // namespace

int SetAddKeys(TableIndexes& set, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
               const uint8_t* newRecord) {
  return EveryKept(set, IndexAddKeys, table, recno, oldRecord, newRecord);
}

int SetDropKeys(TableIndexes& set, const DbfTable& table, uint32_t recno, const uint8_t* oldRecord,
                const uint8_t* newRecord) {
  return EveryKept(set, IndexDropKeys, table, recno, oldRecord, newRecord);
}

int RebuildKeptIndexes(TableIndexes& set, DbfTable& table, const char* alias) {
  int code = kIndexOk;
  for (uint32_t i = 0; code == kIndexOk && i < set.count; ++i)
    if (set.kept[i]) code = RebuildIndexFile(set.files[i], table, alias);
  return code;
}
