// The observer that keeps a table's kept index files current, the repair of
// a write that never completed, and the rebuild of the kept files.
//
// Invariants of the keeper (its tests cite them):
//  K1. A write is refused, with nothing written to any index file or the
//      table, when a kept file cannot be kept current and the user did not
//      accept it; a file accepted so is never written by a change.
//  K2. The new keys are in every kept file before the record is written
//      (the files' own flushes, index_write.cpp I2 and I7); the old keys
//      leave only after the record was written.
//  K3. When putting the new keys in fails part way, the keys put in are
//      taken out again and the write is refused.
//  K4. A write told before and never after leaves its record's entries as
//      the bytes the file holds give them by the next write or the detach:
//      its new keys go unless the file holds them, its old keys go unless
//      the file still gives them, and the key of what the file holds is put
//      in where it is missing. A file where that fails is named damaged.
#include "engine/index_keeper.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/index_build.h"
#include "engine/index_cursor.h"
#include "engine/index_write.h"

namespace {

bool Kept(const IndexKeeper& k, uint16_t i) { return k.set->kept[i] != 0; }

// Byte 28 names a structural index that is there but did not open.
bool StructuralUnread(const IndexKeeper& k) {
  return k.set->structuralCode != kIndexOk && !k.set->structuralMissing;
}

// Files a change writes: kept ones that can be kept current.
bool Written(const IndexKeeper& k, uint16_t i) { return Kept(k, i) && KeeperCanKeep(k, i); }

// One entry made present (insert where IndexFind finds none) or absent.
int EnsureEntry(IndexFile& ix, uint16_t tag, const uint8_t* key, uint32_t recno, bool present) {
  IndexCursor c;
  if (!OpenIndexCursor(&c, &ix, tag)) return kIndexNoMemory;
  int code = IndexFind(&c, key, recno);
  CloseIndexCursor(&c);
  if (code == kIndexEnd) return present ? IndexInsertEntry(ix, tag, key, recno) : kIndexOk;
  if (code != kIndexOk) return code;
  return present ? kIndexOk : IndexRemoveEntry(ix, tag, key, recno);
}

struct TagKey {
  uint8_t bytes[kIndexKeyMax];
  bool in = false;
};

int KeyOf(const IndexFile& ix, uint16_t t, const DbfTable& table, const uint8_t* record, uint32_t recno, TagKey* k) {
  k->in = false;
  if (record == nullptr) return kIndexOk;
  return IndexRecordKey(ix, ix.tags[t], table, record, recno, k->bytes, &k->in);
}

bool SameKey(const IndexTag& tag, const TagKey& a, const TagKey& b) {
  return a.in && b.in && std::memcmp(a.bytes, b.bytes, tag.keyLength) == 0;
}

// K4 for one file: every tag's entries of recno made those of held (null:
// the record is not on the file).
int RepairFile(IndexFile& ix, const DbfTable& table, uint32_t recno, const uint8_t* was, const uint8_t* now,
               const uint8_t* held) {
  int first = kIndexOk;
  for (uint16_t t = 0; t < ix.tagCount; ++t) {
    TagKey before, after, there;
    int code = KeyOf(ix, t, table, was, recno, &before);
    if (code == kIndexOk) code = KeyOf(ix, t, table, now, recno, &after);
    if (code == kIndexOk) code = KeyOf(ix, t, table, held, recno, &there);
    const IndexTag& tag = ix.tags[t];
    if (code == kIndexOk && there.in) code = EnsureEntry(ix, t, there.bytes, recno, true);
    if (code == kIndexOk && after.in && !SameKey(tag, after, there))
      code = EnsureEntry(ix, t, after.bytes, recno, false);
    if (code == kIndexOk && before.in && !SameKey(tag, before, there))
      code = EnsureEntry(ix, t, before.bytes, recno, false);
    if (first == kIndexOk) first = code;
  }
  if (first == kIndexOk && !PlatFileFlush(ix.file)) first = kIndexIoError;
  return first;
}

void Repair(IndexKeeper& k) {
  const uint32_t n = k.pendingRecord;
  if (n == 0) return;
  k.pendingRecord = 0;
  const DbfTable& t = *k.table;
  const uint32_t length = t.header.recordLength;
  // The record as the file holds it now; none past the records (an append
  // that was taken back) or where it cannot be read.
  uint8_t* held = k.held;
  const bool onFile = t.file != kNoFile && n <= t.header.recordCount &&
                      ReadAllAt(t.file, t.header.headerLength + static_cast<uint64_t>(n - 1) * length, held, length);
  for (uint16_t i = 0; i < k.set->count; ++i)
    if (Written(k, i) &&
        RepairFile(k.set->files[i], t, n, k.pendingAppend ? nullptr : k.pendingWas, k.pendingNow,
                   onFile ? held : nullptr) != kIndexOk)
      k.damaged[i] = 1;
}

void Refuse(IndexKeeper& k, int code, uint16_t file, uint16_t tag) {
  k.refusedCode = code;
  k.refusedFile = file;
  k.refusedTag = tag;
}

int Before(void* context, const DbfTable& table, uint32_t record, const uint8_t* was, const uint8_t* now) {
  IndexKeeper& k = *static_cast<IndexKeeper*>(context);
  Repair(k);
  k.refusedCode = kIndexOk;
  uint16_t file = 0, tag = 0;
  int code = kIndexOk;
  if (KeeperRefuses(k, &file, &tag, &code)) {
    Refuse(k, code, file, tag);  // K1
    return kRecordRefused;
  }
  const uint32_t length = table.header.recordLength;
  k.pendingAppend = was == nullptr;
  if (was != nullptr) std::memcpy(k.pendingWas, was, length);
  std::memcpy(k.pendingNow, now, length);
  k.pendingRecord = record;
  for (uint16_t i = 0; i < k.set->count; ++i) {
    if (!Written(k, i)) continue;
    code = IndexAddKeys(k.set->files[i], table, record, was, now);
    if (code != kIndexOk) {
      Refuse(k, code, i, 0);
      // K3: what went in comes out; the file holds the old record still.
      k.pendingRecord = 0;
      for (uint16_t j = 0; j <= i; ++j)
        if (Written(k, j) && RepairFile(k.set->files[j], table, record, was, now, was) != kIndexOk) k.damaged[j] = 1;
      return kRecordRefused;
    }
  }
  return kRecordOk;
}

// Byte 28 no longer sends the table's program to a structural index that a
// change left behind.
void ClearStructuralFlag(IndexKeeper& k) {
  if (!k.clearFlag || (k.table->header.tableFlags & 0x01) == 0) return;
  k.table->header.tableFlags &= static_cast<uint8_t>(~0x01);
  k.table->headerChanged |= kHeaderEdited;
  k.flagCleared = 1;
}

void After(void* context, const DbfTable& table, uint32_t record, const uint8_t* was, const uint8_t* now) {
  IndexKeeper& k = *static_cast<IndexKeeper*>(context);
  k.pendingRecord = 0;
  if (StructuralUnread(k)) ClearStructuralFlag(k);
  for (uint16_t i = 0; i < k.set->count; ++i) {
    if (!Written(k, i)) {
      // Not kept, or accepted as it is: this change passed it by.
      k.leftStale[i] = 1;
      if (k.set->files[i].structural) ClearStructuralFlag(k);
      continue;
    }
    if (IndexDropKeys(k.set->files[i], table, record, was, now) != kIndexOk) k.damaged[i] = 1;
  }
}

}  // namespace

bool KeeperCanKeep(const IndexKeeper& k, uint16_t file) {
  const IndexFile& ix = k.set->files[file];
  return !ix.readOnly && IndexStaleTag(ix) < 0;
}

bool AttachIndexKeeper(IndexKeeper& k, DbfTable& table, TableIndexes* set) {
  k.set = set;
  k.table = &table;
  k.pendingRecord = 0;
  k.refusedCode = kIndexOk;
  IndexBaseName(table.path != nullptr ? table.path : "", k.alias, sizeof k.alias);
  const uint32_t length = table.header.recordLength;
  k.pendingWas = static_cast<uint8_t*>(EngineAlloc(size_t{length} * 3));
  k.pendingNow = k.pendingWas != nullptr ? k.pendingWas + length : nullptr;
  k.held = k.pendingWas != nullptr ? k.pendingWas + 2 * length : nullptr;
  RecordObserver observer;
  observer.context = &k;
  observer.before = Before;
  observer.after = After;
  if (k.pendingWas != nullptr && AddRecordObserver(table, observer)) return true;
  DetachIndexKeeper(k);
  return false;
}

void DetachIndexKeeper(IndexKeeper& k) {
  if (k.table != nullptr) {
    if (k.set != nullptr && k.pendingWas != nullptr) Repair(k);
    RemoveRecordObserver(*k.table, &k);
  }
  EngineFree(k.pendingWas);
  k.pendingWas = k.pendingNow = k.held = nullptr;
  k.pendingRecord = 0;
  k.table = nullptr;
}

bool KeeperRefuses(const IndexKeeper& k, uint16_t* file, uint16_t* tag, int* code) {
  if (k.acceptStale) return false;
  if (StructuralUnread(k)) {
    *file = kTableIndexMax;
    *tag = 0;
    *code = k.set->structuralCode;
    return true;
  }
  for (uint16_t i = 0; i < k.set->count; ++i) {
    if (!Kept(k, i)) continue;
    const IndexFile& ix = k.set->files[i];
    const int stale = IndexStaleTag(ix);
    if (stale >= 0 || ix.readOnly) {
      *file = i;
      *tag = static_cast<uint16_t>(stale >= 0 ? stale : 0);
      *code = stale >= 0 ? kIndexNotCurrent : kIndexReadOnly;
      return true;
    }
  }
  return false;
}

int RebuildKeptFiles(IndexKeeper& k, uint16_t* rebuilt, uint16_t* failed) {
  int first = kIndexOk;
  *rebuilt = 0;
  *failed = 0;
  for (uint16_t i = 0; i < k.set->count; ++i) {
    if (!Kept(k, i)) continue;
    int code = kIndexNotCurrent;
    if (IndexFileRebuildable(k.set->files[i])) {
      IndexFile& ix = k.set->files[i];
      const uint8_t structural = ix.structural;
      char path[sizeof ix.path];
      std::memcpy(path, ix.path, sizeof path);
      code = RebuildIndexFile(ix, *k.table, k.alias);
      ix.structural = structural;
      if (ix.file == kNoFile) {
        // Written but not open again: no change may pass it by.
        std::memcpy(ix.path, path, sizeof path);
        ix.readOnly = 1;
        k.damaged[i] = 1;
        if (code == kIndexOk) code = kIndexNoFile;
      }
      if (code == kIndexOk) {
        k.leftStale[i] = k.damaged[i] = 0;
        ++*rebuilt;
      }
    }
    if (first == kIndexOk && code != kIndexOk) {
      first = code;
      *failed = i;
    }
  }
  return first;
}
