// The writes of an open table, made for a file that other programs read and
// write meanwhile (the table's own application, a script, another run):
// before each write the part of the file it touches is read again, and only
// what this run changed is put over it, under the byte-range locks those
// programs test (table_locks.h). A table this run created (CreateTable) has
// no other writer: it is written as it is held.
//
// Invariants of the record and header writes (the crash and fault tests
// cite them):
//  D1. WriteRecord writes the buffered record's recordLength bytes in one
//      write at that record's own place, and nothing else but the header of
//      D5: the record as the file held it right before, read again under the
//      record's locks, with the parts the caller changed since its read (the
//      deletion flag, fields with their null and length bits) put over it.
//      Every other part of the record, every other record stays as it is.
//  D2. AppendRecord writes the new record, with the end byte 0x1A after it,
//      in one write right after the records the file holds (counted again
//      under the append locks at the first append of a run); the count grows
//      in memory only, and reaches the file with the next FlushHeader, after
//      the record's bytes. The header on the file therefore never counts a
//      record whose bytes are not all written, and until the flush the table
//      reads as before (bytes past the counted records belong to no record).
//      Records another program had are never written over, nor cut.
//  D3. FlushHeader writes the 32-byte header in one write, and nothing else
//      but, before it, the end byte after the last record a new count counts
//      (where the file ends right there): the header as the file holds it
//      right before, with only what this run changed put over it (the
//      count, the date, the header editor's bytes). It writes only when
//      something changed; headerChanged stays set when either write failed
//      (the header is written all the same: a count taken back must reach
//      the file), and after a failed one the count is written again at the
//      next flush even when appends were taken back to the count the file
//      held (part of the failed write may stand on the file).
//  D4. A failed or refused read, write or append forgets the buffered
//      record, so nothing the file does not hold is written later from the
//      buffer. A refused write (kRecordLocked, kRecordGone, kRecordConflict,
//      kRecordRefused) writes nothing at all.
//  D5. The first record write or append of a run sets the update date to
//      today's; a record write has the header written right after it.
//  D6. A record the user adds takes each autoincrement counter as the file
//      holds it under the append locks; the counters move on in their
//      descriptors after the record is written and before its count.
//  D7. A count above the one the file holds is written only after the table
//      and its memo file were flushed, so that even a crash that loses what
//      was not flushed never leaves a count over bytes that are not durable;
//      closing a table that was written flushes it (and its memo file): a
//      run's changes are durable once its table is closed.
#include <cstring>

#include "engine/autoincrement.h"
#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/local_time.h"
#include "engine/memo_layout.h"
#include "engine/table_locks.h"

namespace {

constexpr uint8_t kEndByte = 0x1A;

uint64_t RecordAt(const DbfTable& t, uint32_t n) {
  return t.header.headerLength + uint64_t{n - 1} * t.header.recordLength;
}

// The header as the file holds it now (what was read ahead dropped).
bool ReadHeaderNow(const DbfTable& t, DbfHeader* now) {
  PlatFileRefresh(t.file);
  uint8_t image[kHeaderSize];
  if (!ReadAllAt(t.file, 0, image, kHeaderSize)) return false;
  DecodeHeader(image, now);
  return true;
}

// The records the file holds now: its header's count, but no more than the
// complete records there.
bool RecordsNow(const DbfTable& t, uint32_t* count) {
  DbfHeader now;
  if (!ReadHeaderNow(t, &now)) return false;
  *count = CompleteRecords(t, now.recordCount);
  return true;
}

// Today's date as the date of the last update, its year written as the
// header writes it already (YearByte); false when the clock gives none.
bool DateToday(DbfHeader* h, uint8_t layout) {
  PlatLocalTime today;
  if (!LocalNow(&today)) return false;
  h->updateYear = YearByte(*h, layout, today.year);
  h->updateMonth = static_cast<uint8_t>(today.month);
  h->updateDay = static_cast<uint8_t>(today.day);
  return true;
}

// The run's first record write: the header is to carry today's date.
void StampToday(DbfTable& t) {
  t.dateStamped = 1;
  if (!t.createdHere && DateToday(&t.header, t.layout)) t.headerChanged |= kHeaderDateChanged;
}

// ------------------------------------------------ following a new file ----

// The bytes from offset 0 to the end of the field list.
bool SameStructure(PlatFile a, PlatFile b, uint32_t length) {
  uint8_t left[1024], right[1024];
  for (uint32_t at = 0; at < length;) {
    const uint32_t n = length - at < sizeof left ? length - at : static_cast<uint32_t>(sizeof left);
    if (!ReadAllAt(a, at, left, n) || !ReadAllAt(b, at, right, n)) return false;
    // The header's date and count (bytes 1-7) may differ; nothing else may.
    const uint32_t from = at == 0 ? 8 : 0;
    if ((at == 0 && left[0] != right[0]) || std::memcmp(left + from, right + from, n - from) != 0) return false;
    at += n;
  }
  return true;
}

// Opens the memo file under its path again when that names another file now,
// with the block size its header gives.
void FollowMemoFile(DbfTable& t) {
  if (t.memoFile == kNoFile || t.memoPath == nullptr || PlatIsSameFile(t.memoFile, t.memoPath)) return;
  const uint32_t flags = kFileRead | kShareRead | kShareWrite | kRandomAccess | (t.memoReadOnly ? 0u : uint32_t{kFileWrite});
  const PlatFile memo = PlatFileOpen(t.memoPath, flags);
  uint8_t header[kMemoHeaderSize];
  if (memo == kNoFile) return;
  if (!ReadAllAt(memo, 0, header, kMemoHeaderSize)) {
    PlatFileClose(memo);
    return;
  }
  PlatFileClose(t.memoFile);
  t.memoFile = memo;
  t.memoBlockSize = MemoBlockSizeFromHeader(t.memoKind, header);
}

// When the table's path names another file than the one open (another
// program put a new table in its place, as a pack by rename does), that file
// is opened instead, provided its header and field descriptors are those of
// the open one; its memo file likewise. False when the open file no longer
// stands under the path and cannot be followed: what is written to it would
// be lost.
bool FollowReplacedFile(DbfTable& t) {
  if (t.path == nullptr || t.createdHere || PlatIsSameFile(t.file, t.path)) return true;
  if (t.appendLocks.held) return false;  // appended records wait for their count in the old file
  const PlatFile now = PlatFileOpen(t.path, t.openFlags);
  if (now == kNoFile) return false;
  if (!SameStructure(t.file, now, t.terminatorOffset + 1)) {
    PlatFileClose(now);
    return false;
  }
  PlatFileClose(t.file);
  t.file = now;
  t.bufferedRecord = 0;
  FollowMemoFile(t);
  return true;
}

// ---------------------------------------------------------- observers ----

// The observers' word on a record about to be written: the first refusal.
int ObserversAllow(const DbfTable& t, uint32_t n, const uint8_t* was, const uint8_t* now) {
  for (uint32_t i = 0; i < t.observerCount; ++i) {
    const RecordObserver& o = t.observers[i];
    if (o.before == nullptr) continue;
    if (const int code = o.before(o.context, t, n, was, now); code != kRecordOk) return code;
  }
  return kRecordOk;
}

void ObserversWritten(const DbfTable& t, uint32_t n, const uint8_t* was, const uint8_t* now) {
  for (uint32_t i = 0; i < t.observerCount; ++i) {
    const RecordObserver& o = t.observers[i];
    if (o.after != nullptr) o.after(o.context, t, n, was, now);
  }
}

// The observers' word on a header about to be written: the first refusal.
int ObserversAllowHeader(const DbfTable& t, const uint8_t* was, const uint8_t* now) {
  for (uint32_t i = 0; i < t.observerCount; ++i) {
    const RecordObserver& o = t.observers[i];
    if (o.header == nullptr) continue;
    if (const int code = o.header(o.context, t, was, now); code != kRecordOk) return code;
  }
  return kRecordOk;
}

// ------------------------------------------------------ record writes ----

bool BitDiffers(const uint8_t* a, const uint8_t* b, uint32_t at, uint8_t mask) {
  return mask != 0 && ((a[at] ^ b[at]) & mask) != 0;
}

// The parts of a record one write may change: the deletion flag (index 0),
// and each field with its null and length bits.
struct Part {
  uint32_t offset, length;
  uint32_t nullAt, varAt;  // bytes of the record holding the bits
  uint8_t nullMask, varMask;
};

// kRecordOk when record n is where this run last saw it: the file holds it,
// and no record was removed since the count was taken (a record this run
// appended whose count waits to be written is there). kRecordGone when
// records were removed, kRecordNone when n lies past the records the file
// holds, kRecordIoError when the header cannot be read.
int StillThere(const DbfTable& t, uint32_t n) {
  const bool appending = (t.headerChanged & kHeaderCountChanged) != 0;
  if (appending && n > t.foreignRecords && n <= t.header.recordCount) return kRecordOk;
  uint32_t now = 0;
  if (!RecordsNow(t, &now)) return kRecordIoError;
  if (!appending && now < t.header.recordCount) return kRecordGone;
  return n <= now ? kRecordOk : kRecordNone;
}

Part PartOf(const DbfTable& t, const FieldDesc& f) {
  const uint32_t flags = t.nullFlags != nullptr ? static_cast<uint32_t>(t.nullFlags - t.recordBuffer) : 0;
  const bool bits = t.nullFlags != nullptr;
  return Part{f.offset, f.length, flags + f.nullByte, flags + f.varByte, bits ? f.nullMask : uint8_t{0},
              bits ? f.varMask : uint8_t{0}};
}

bool Differs(const Part& p, const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a + p.offset, b + p.offset, p.length) != 0 || BitDiffers(a, b, p.nullAt, p.nullMask) ||
         BitDiffers(a, b, p.varAt, p.varMask);
}

void CopyPart(const Part& p, uint8_t* to, const uint8_t* from) {
  std::memcpy(to + p.offset, from + p.offset, p.length);
  if (p.nullMask) to[p.nullAt] = static_cast<uint8_t>((to[p.nullAt] & ~p.nullMask) | (from[p.nullAt] & p.nullMask));
  if (p.varMask) to[p.varAt] = static_cast<uint8_t>((to[p.varAt] & ~p.varMask) | (from[p.varAt] & p.varMask));
}

enum Merged { kMergedNothing, kMergedChanges, kMergedConflict };

// Puts what edited changed against read over now. A part that another
// program changed too (now differs from both) is a conflict, unless the
// caller overwrites it.
Merged Merge(const DbfTable& t, const uint8_t* edited, const uint8_t* read, uint8_t* now, bool overwrite) {
  bool changed = false;
  auto take = [&](const Part& p) {
    if (!Differs(p, edited, read)) return true;
    if (!overwrite && Differs(p, now, read) && Differs(p, now, edited)) return false;
    CopyPart(p, now, edited);
    changed = true;
    return true;
  };
  if (!take(Part{0, 1, 0, 0, 0, 0})) return kMergedConflict;
  for (const FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
    if (IsNullFlagsField(*f) || !IsFieldWritable(t, *f)) continue;
    if (!take(PartOf(t, *f))) return kMergedConflict;
  }
  return changed ? kMergedChanges : kMergedNothing;
}

// Under the record's locks: the record read again, merged and written.
int MergeAndWrite(DbfTable& t, uint32_t n, bool overwrite) {
  const uint32_t length = t.header.recordLength;
  if (!FollowReplacedFile(t)) return kRecordGone;
  const int there = StillThere(t, n);
  if (there != kRecordOk) return there == kRecordNone ? kRecordGone : there;
  if (!ReadAllAt(t.file, RecordAt(t, n), t.freshRecord, length)) return kRecordIoError;
  if (t.observerCount != 0) std::memcpy(t.priorRecord, t.freshRecord, length);
  // After a failed write of this record its bytes on the file are not known:
  // the buffer goes whole (the caller's way back to the old values), unless
  // the file holds it already (the failed write wrote nothing), so that
  // taking a change back leaves no trace, not even the date.
  const bool unsure = t.unsureRecord == n;
  const Merged merged = unsure ? (std::memcmp(t.freshRecord, t.recordBuffer, length) != 0 ? kMergedChanges
                                                                                           : kMergedNothing)
                               : Merge(t, t.recordBuffer, t.storedRecord, t.freshRecord, overwrite);
  if (merged == kMergedConflict) return kRecordConflict;
  if (unsure) std::memcpy(t.freshRecord, t.recordBuffer, length);
  if (merged == kMergedChanges) {
    if (const int allowed = ObserversAllow(t, n, t.priorRecord, t.freshRecord); allowed != kRecordOk) return allowed;
    t.unsynced |= kUnsyncedTable;
    if (!WriteAllAt(t.file, RecordAt(t, n), t.freshRecord, length)) {
      t.unsureRecord = n;
      return kRecordIoError;
    }
    ObserversWritten(t, n, t.priorRecord, t.freshRecord);
  }
  t.unsureRecord = 0;
  std::memcpy(t.recordBuffer, t.freshRecord, length);
  std::memcpy(t.storedRecord, t.freshRecord, length);
  return merged == kMergedChanges ? kRecordOk : kRecordNone;
}

}  // namespace

int ReadRecordFresh(DbfTable& t, uint32_t n) {
  t.bufferedRecord = 0;
  if (t.file == kNoFile) return kRecordNone;
  if (!t.createdHere) {
    if (!FollowReplacedFile(t)) return kRecordGone;
    const int there = StillThere(t, n);
    if (there != kRecordOk) return there;
  }
  return ReadRecord(t, n);
}

namespace {

int WriteBuffered(DbfTable& t, bool overwrite) {
  if (t.bufferedRecord == 0) return kRecordNone;
  const uint32_t n = t.bufferedRecord;
  if (t.storedRecord == nullptr || t.createdHere) {
    // A record of a table that is this run's alone is written as it is.
    t.unsynced |= kUnsyncedTable;
    if (!WriteAllAt(t.file, RecordAt(t, n), t.recordBuffer, t.header.recordLength)) {
      t.bufferedRecord = 0;
      return kRecordIoError;
    }
    return kRecordOk;
  }
  if (t.unsureRecord != n && std::memcmp(t.recordBuffer, t.storedRecord, t.header.recordLength) == 0) return kRecordOk;
  LockRanges locks;
  RecordLockRanges(t, n, &locks);
  if (!TakeLocks(t, &locks)) {
    t.bufferedRecord = 0;
    return kRecordLocked;
  }
  int code = MergeAndWrite(t, n, overwrite);
  ReleaseLocks(t, &locks);
  // Only fields of unknown types or counters changed: nothing to write.
  if (code == kRecordNone) return kRecordOk;
  if (code != kRecordOk) {
    t.bufferedRecord = 0;
    return code;
  }
  // The date goes with the count when appended records wait for theirs.
  if (!t.dateStamped && !(t.headerChanged & kHeaderCountChanged)) {
    StampToday(t);
    FlushHeader(t);
  }
  return kRecordOk;
}

}  // namespace

int WriteRecord(DbfTable& t) { return WriteBuffered(t, false); }

int WriteRecordChange(DbfTable& t, uint32_t n, const uint8_t* was, const uint8_t* now, bool overwrite) {
  if (t.file == kNoFile || n == 0 || n > t.header.recordCount || t.storedRecord == nullptr) return kRecordNone;
  const uint32_t length = t.header.recordLength;
  std::memcpy(t.recordBuffer, now, length);
  std::memcpy(t.storedRecord, was, length);
  t.bufferedRecord = n;
  t.filePosition = static_cast<int64_t>(RecordAt(t, n) + length);
  return WriteBuffered(t, overwrite);
}

int PrepareRecordWrites(DbfTable& t, const RecordChange* changes, uint32_t count) {
  for (uint32_t i = 0; i < t.observerCount; ++i) {
    const RecordObserver& o = t.observers[i];
    if (o.prepare == nullptr) continue;
    if (const int code = o.prepare(o.context, t, changes, count); code != kRecordOk) return code;
  }
  return kRecordOk;
}

// ------------------------------------------------------------ appends ----

namespace {

// The first append of a run: the append locks taken and the records counted
// again, so that the new record follows the ones the file holds now.
int BeginAppends(DbfTable& t) {
  if (t.createdHere || (t.headerChanged & kHeaderCountChanged)) return kRecordOk;
  AppendLockRanges(t, &t.appendLocks);
  if (!TakeLocks(t, &t.appendLocks)) return kRecordLocked;
  uint32_t now = 0;
  int code = FollowReplacedFile(t) ? kRecordOk : kRecordGone;
  if (code == kRecordOk && !RecordsNow(t, &now)) code = kRecordIoError;
  if (code != kRecordOk) {
    ReleaseLocks(t, &t.appendLocks);
    return code;
  }
  t.header.recordCount = now;
  t.foreignRecords = now;
  return kRecordOk;
}

// Releases the append locks when no appended record waits for its count.
void EndAppends(DbfTable& t) {
  if (!(t.headerChanged & kHeaderCountChanged)) ReleaseLocks(t, &t.appendLocks);
}

// Writes the buffer as record count + 1 with the end byte; false on failure,
// the file then as long as it was. Where the file holds a byte at the new
// record's place that is not this run's (the end byte another writer left),
// the record goes in two writes, its flag byte last, so that a failure
// leaves the file byte for byte as it was once it is cut back.
bool WriteNewRecord(DbfTable& t, bool firstOfRun) {
  const uint32_t length = t.header.recordLength;
  const uint64_t start = t.header.headerLength + uint64_t{t.header.recordCount} * length;
  uint64_t before = 0;
  const bool lengthKnown = FileLength(t.file, &before);
  uint8_t* record = t.freshRecord;
  if (record == nullptr) return false;
  std::memcpy(record, t.recordBuffer, length);
  record[length] = kEndByte;
  const bool flagLast = firstOfRun && lengthKnown && before > start;
  t.unsynced |= kUnsyncedTable;
  const bool written = flagLast ? WriteAllAt(t.file, start + 1, record + 1, length) &&
                                      WriteAllAt(t.file, start, record, 1)
                                : WriteAllAt(t.file, start, record, length + 1);
  if (written) return true;
  // Part of a record that a write cut short goes again: the file keeps the
  // length it had.
  uint64_t now = 0;
  if (lengthKnown && FileLength(t.file, &now) && now > before) PlatFileSetSize(t.file, static_cast<int64_t>(before));
  return false;
}

// An append; a record the user adds takes its autoincrement values and has
// no bytes in fields of unknown types.
int AppendOne(DbfTable& t, bool userRecord) {
  if (t.header.recordCount == UINT32_MAX) return kRecordIoError;
  const bool firstOfRun = !(t.headerChanged & kHeaderCountChanged);
  int code = BeginAppends(t);
  if (code == kRecordOk && userRecord) {
    for (FieldDesc* f = t.firstField; f != nullptr; f = f->next)
      if (!IsKnownType(f->type)) std::memset(t.recordBuffer + f->offset, FieldFillByte(*f), f->length);
    if (!TakeAutoIncrements(t)) code = kRecordIoError;
  }
  const uint32_t n = t.header.recordCount + 1;
  if (code == kRecordOk) code = ObserversAllow(t, n, nullptr, t.recordBuffer);
  if (code == kRecordOk && !WriteNewRecord(t, firstOfRun)) code = kRecordIoError;
  if (code == kRecordOk && userRecord && !WriteAutoIncrements(t)) {
    TruncateRecords(t, t.header.recordCount);
    code = kRecordIoError;
  }
  if (code != kRecordOk) {
    // The buffer holds the unwritten record, not the one bufferedRecord named.
    t.bufferedRecord = 0;
    EndAppends(t);
    return code;
  }
  ++t.header.recordCount;
  t.headerChanged |= kHeaderCountChanged;
  t.bufferedRecord = t.header.recordCount;
  t.filePosition = static_cast<int64_t>(RecordAt(t, t.bufferedRecord) + t.header.recordLength);
  if (t.storedRecord != nullptr) std::memcpy(t.storedRecord, t.recordBuffer, t.header.recordLength);
  ObserversWritten(t, n, nullptr, t.recordBuffer);
  return kRecordOk;
}

}  // namespace

int AppendRecord(DbfTable& t) { return AppendOne(t, false); }

int AppendRecordAndCount(DbfTable& t) {
  const uint32_t count = t.header.recordCount;
  const int appended = AppendOne(t, true);
  if (appended != kRecordOk) return appended;
  FlushHeader(t);
  if (!(t.headerChanged & kHeaderCountChanged)) return kRecordOk;
  TruncateRecords(t, count);
  return kRecordIoError;
}

int AppendBlankRecord(DbfTable& t) {
  BlankRecord(t);
  return AppendRecordAndCount(t);
}

namespace {

// Records are read for the observers in blocks of about this many bytes.
constexpr uint32_t kTakenBackBlock = 64 * 1024;

// Cuts the file after record count, the observers told of each record past
// it up to record last as gone (the record, then none: its entries leave
// the kept index files). From the end a block at a time: a block is read,
// cut off, then told, so that no record is told gone while the file still
// holds it. A block that cannot be read is cut untold. False when the file
// could not be cut.
bool CutTelling(DbfTable& t, uint32_t count, uint32_t last) {
  const uint32_t length = t.header.recordLength;
  uint32_t perBlock = length >= kTakenBackBlock ? 1 : kTakenBackBlock / length;
  if (perBlock > last - count) perBlock = last - count;
  auto* block = static_cast<uint8_t*>(EngineAlloc(size_t{perBlock} * length));
  bool cut = true;
  for (uint32_t end = last; cut && end > count;) {
    const uint32_t n = end - count < perBlock ? end - count : perBlock;
    const uint32_t first = end - n;
    const bool read = block != nullptr && ReadAllAt(t.file, RecordAt(t, first + 1), block, n * length);
    cut = PlatFileSetSize(t.file, RecordAt(t, first + 1));
    for (uint32_t i = n; cut && read && i > 0; --i) ObserversWritten(t, first + i, block + size_t{i - 1} * length, nullptr);
    end = first;
  }
  EngineFree(block);
  return cut;
}

}  // namespace

int TruncateRecords(DbfTable& t, uint32_t count) {
  if (count > t.header.recordCount) return kRecordNone;
  // Records that were there before this run's appends are not this run's to cut.
  if ((t.headerChanged & kHeaderCountChanged) && !t.createdHere && count < t.foreignRecords) count = t.foreignRecords;
  const uint32_t last = t.header.recordCount;
  // The header is to be written when its count is not the file's; appends
  // taken back before their count reached the file leave nothing to write
  // (and hold the append locks no longer).
  if (count != t.fileCount) {
    t.headerChanged |= kHeaderCountChanged;
  } else {
    t.headerChanged &= static_cast<uint16_t>(~kHeaderCountChanged);
    EndAppends(t);
  }
  t.header.recordCount = count;
  if (t.bufferedRecord > count) t.bufferedRecord = 0;
  const int64_t end = t.header.headerLength + static_cast<int64_t>(count) * t.header.recordLength;
  t.filePosition = end;
  t.unsynced |= kUnsyncedTable;
  const bool told = t.observerCount == 0 || last <= count || CutTelling(t, count, last);
  if (!told || !PlatFileSetSize(t.file, end)) return kRecordIoError;
  WriteAllAt(t.file, static_cast<uint64_t>(end), &kEndByte, 1);
  return kRecordOk;
}

// ------------------------------------------------------------- header ----

namespace {

// Before a count is written: the end byte after the last record, where the
// file ends right there (a writer that streamed its records left none).
// False when it cannot be written.
bool KeepEndByte(const DbfTable& t) {
  uint64_t size = 0;
  const uint64_t end = t.header.headerLength + uint64_t{t.header.recordCount} * t.header.recordLength;
  return !FileLength(t.file, &size) || size != end || WriteAllAt(t.file, end, &kEndByte, 1);
}

}  // namespace

void FlushHeader(DbfTable& t) {
  if (t.file == kNoFile || t.headerChanged == 0) return;
  DbfHeader out = t.header;
  DbfHeader onFileHeader = t.header;
  uint32_t onFile = t.fileCount;
  LockRanges locks;
  bool dating = false;
  if (!t.createdHere) {
    // Appends hold the header's locks already; anything else takes them here.
    const bool appending = t.appendLocks.held != 0;
    if (!appending) {
      AppendLockRanges(t, &locks);
      if (!TakeLocks(t, &locks)) return;
    }
    DbfHeader now;
    if (!ReadHeaderNow(t, &now)) {
      ReleaseLocks(t, &locks);
      return;
    }
    onFileHeader = now;
    out = now;
    onFile = now.recordCount;
    if (t.headerChanged & (kHeaderCountChanged | kHeaderTorn)) out.recordCount = t.header.recordCount;
    if (t.headerChanged & (kHeaderDateChanged | kHeaderEdited)) {
      out.updateYear = t.header.updateYear;
      out.updateMonth = t.header.updateMonth;
      out.updateDay = t.header.updateDay;
    }
    if (t.headerChanged & kHeaderEdited) {
      out.version = t.header.version;
      out.tableFlags = t.header.tableFlags;
    }
    // The count of appended records is the run's first write that stays:
    // today's date goes with it, unless a date was set already.
    if ((t.headerChanged & kHeaderCountChanged) && t.header.recordCount > t.foreignRecords && !t.dateStamped &&
        DateToday(&out, t.layout))
      dating = true;
  }
  // D7: the records a larger count counts are durable before it is written.
  if (out.recordCount > onFile && !SyncTable(t)) {
    ReleaseLocks(t, &locks);
    return;
  }
  uint8_t image[kHeaderSize];
  EncodeHeader(out, image);
  if (t.observerCount != 0) {
    uint8_t was[kHeaderSize];
    EncodeHeader(onFileHeader, was);
    if (ObserversAllowHeader(t, was, image) != kRecordOk) {
      ReleaseLocks(t, &locks);
      return;
    }
  }
  t.unsynced |= kUnsyncedTable;
  // The header is written even when its end byte cannot be: a count taken
  // back must reach the file. The flush counts as done only with both.
  const bool ended = !(t.headerChanged & kHeaderCountChanged) || KeepEndByte(t);
  const bool written = WriteAllAt(t.file, 0, image, kHeaderSize);
  // A write that failed may have left part of the header on the file, the
  // new count among it: the count is this run's to write again, whatever
  // happens to the count meanwhile.
  if (!written || !ended) t.headerChanged |= kHeaderTorn;
  if (written && ended) {
    t.fileCount = out.recordCount;
    // A header the user edits gets the standard end of the field list too.
    if ((t.headerChanged & kHeaderEdited) && t.terminatorByte != kHeaderTerminator &&
        WriteAllAt(t.file, t.terminatorOffset, &kHeaderTerminator, 1))
      t.terminatorByte = kHeaderTerminator;
    // What another program changed is shown from now on; the count is
    // RefreshTable's to follow.
    const uint32_t count = t.header.recordCount;
    t.header = out;
    t.header.recordCount = count;
    if (dating || (t.headerChanged & kHeaderEdited)) t.dateStamped = 1;
    t.headerChanged = 0;
    ReleaseLocks(t, &t.appendLocks);
  }
  ReleaseLocks(t, &locks);
}

// ------------------------------------------------------------ refresh ----

void ForgetReads(DbfTable& t) {
  if (t.file == kNoFile) return;
  PlatFileRefresh(t.file);
  t.bufferedRecord = 0;
}

bool RefreshTable(DbfTable& t) {
  if (t.file == kNoFile || t.header.recordLength == 0) return false;
  FollowReplacedFile(t);
  FollowMemoFile(t);  // a pack elsewhere may have written a new memo file alone
  ForgetReads(t);
  const uint32_t was = t.header.recordCount;
  uint32_t count = was;
  DbfHeader now;
  if (!(t.headerChanged & kHeaderCountChanged) && ReadHeaderNow(t, &now)) count = t.fileCount = now.recordCount;
  count = CompleteRecords(t, count);
  t.header.recordCount = count;
  if (HasAutoIncrement(t)) RefreshAutoIncrements(t);
  PlatFileStampOf(t.file, &t.seenStamp);
  return count != was;
}

bool TableFileChanged(const DbfTable& t) {
  if (t.file == kNoFile) return false;
  PlatFileStamp now{};
  if (!PlatFileStampOf(t.file, &now) || !(now == t.seenStamp)) return true;
  return t.path != nullptr && !t.createdHere && !PlatIsSameFile(t.file, t.path);
}
