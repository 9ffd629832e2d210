// The lock ranges of each family and taking them. A set is kept sorted with
// overlapping ranges joined: a handle may not lock a range it already holds
// on Windows (and a POSIX unlock would free what another set of the table
// still holds), so a range the table holds already through another set is
// not taken again; and two families' ranges can meet (Clipper's file lock and
// FoxPro's lie side by side).
#include "engine/table_locks.h"

#include <initializer_list>

namespace {

// dBase.
constexpr uint64_t kDbaseHeader = 0xEFFFFFFE;  // the append byte follows it
constexpr uint64_t kDbaseRecordArea = 1000000000;  // the record bytes a table lock covers below it
// Clipper.
constexpr uint64_t kClipperBase = 1000000000;
constexpr uint64_t kClipperFileLength = 1000000000;
// FoxPro, without and with a structural index.
constexpr uint64_t kFoxBase = 0x40000000;
constexpr uint64_t kFoxFileLength = 0x3FFFFFFD;
constexpr uint64_t kFoxIndexedBase = 0x7FFFFFFE;
constexpr uint64_t kFoxIndexedFileLength = 0x07FFFFFF;
constexpr uint8_t kStructuralIndex = 0x01;  // header byte 28

bool Indexed(const DbfTable& t) { return (t.header.tableFlags & kStructuralIndex) != 0; }

// Adds [offset, offset + length) to the set, joined with the ranges it
// overlaps. Ranges that only touch stay apart, so that a byte another set of
// the table holds (dBase's header byte beside record 1's) is a range of its
// own, passed over whole.
void Add(LockRanges* r, uint64_t offset, uint64_t length) {
  uint64_t end = offset + length;
  uint8_t kept = 0;
  for (uint8_t i = 0; i < r->count; ++i) {
    const uint64_t otherEnd = r->offset[i] + r->length[i];
    if (r->offset[i] < end && offset < otherEnd) {
      if (r->offset[i] < offset) offset = r->offset[i];
      if (otherEnd > end) end = otherEnd;
      continue;
    }
    r->offset[kept] = r->offset[i];
    r->length[kept] = r->length[i];
    ++kept;
  }
  uint8_t at = kept;
  while (at > 0 && r->offset[at - 1] > offset) {
    r->offset[at] = r->offset[at - 1];
    r->length[at] = r->length[at - 1];
    --at;
  }
  r->offset[at] = offset;
  r->length[at] = end - offset;
  r->count = static_cast<uint8_t>(kept + 1);
}

void Start(LockRanges* r) { *r = LockRanges{}; }

}  // namespace

void RecordLockRanges(const DbfTable& t, uint32_t record, LockRanges* r) {
  Start(r);
  Add(r, kDbaseHeader, 1);
  if (record < kDbaseHeader) Add(r, kDbaseHeader - record, 1);
  Add(r, kClipperBase + record, 1);
  if (Indexed(t)) {
    if (record < kFoxIndexedBase) Add(r, kFoxIndexedBase - record, 1);
  } else {
    Add(r, kFoxBase + t.header.headerLength + uint64_t{record - 1} * t.header.recordLength, 1);
  }
}

void AppendLockRanges(const DbfTable& t, LockRanges* r) {
  Start(r);
  Add(r, kDbaseHeader, 2);
  Add(r, kClipperBase, 1);
  Add(r, Indexed(t) ? kFoxIndexedBase : kFoxBase, 1);
}

void TableLockRanges(const DbfTable& t, LockRanges* r) {
  Start(r);
  // dBase's record bytes lie below its header byte, one a record.
  Add(r, kDbaseHeader - kDbaseRecordArea, kDbaseRecordArea + 2);
  Add(r, kClipperBase, kClipperFileLength + 1);
  if (Indexed(t)) Add(r, kFoxIndexedBase - kFoxIndexedFileLength, kFoxIndexedFileLength + 1);
  else Add(r, kFoxBase, kFoxFileLength + 1);
}

namespace {

// Takes out of r what the table holds already through another of its sets
// (its file locks while a whole-table run goes on, the append locks while a
// count waits): taking those bytes again would fail on Windows (a handle's
// locks do not stack), and releasing them would free part of the other set
// (a POSIX lock does not count). The lists are sorted and their ranges
// apart, so the pieces left come out sorted too.
void LeaveOutHeld(const DbfTable& t, LockRanges* r) {
  for (const LockRanges* other : {&t.tableLocks, &t.appendLocks}) {
    if (other == r || !other->held) continue;
    LockRanges pieces;
    auto keep = [&pieces](uint64_t from, uint64_t to) {
      if (from >= to || pieces.count == kMaxLockRanges) return;
      pieces.offset[pieces.count] = from;
      pieces.length[pieces.count++] = to - from;
    };
    for (uint8_t i = 0; i < r->count; ++i) {
      uint64_t from = r->offset[i];
      const uint64_t to = from + r->length[i];
      for (uint8_t j = 0; j < other->count && from < to; ++j) {
        const uint64_t held = other->offset[j], heldEnd = held + other->length[j];
        if (heldEnd <= from || held >= to) continue;
        keep(from, held);
        from = heldEnd;
      }
      keep(from, to);
    }
    *r = pieces;
  }
}

void UnlockTaken(const DbfTable& t, LockRanges* r) {
  for (uint8_t i = 0; i < r->count; ++i)
    if (r->taken & (1u << i)) PlatFileUnlock(t.file, r->offset[i], r->length[i]);
  r->taken = 0;
}

}  // namespace

bool TakeLocks(const DbfTable& t, LockRanges* r) {
  if (r->held) return true;
  LeaveOutHeld(t, r);
  r->taken = 0;
  const uint32_t start = PlatTickCount();
  for (uint8_t i = 0; i < r->count; ++i) {
    while (!PlatFileLock(t.file, r->offset[i], r->length[i])) {
      if (PlatTickCount() - start >= kLockWaitMilliseconds) {
        UnlockTaken(t, r);
        return false;
      }
      PlatSleep(kLockRetryMilliseconds);
    }
    r->taken = static_cast<uint8_t>(r->taken | (1u << i));
  }
  r->held = 1;
  return true;
}

void ReleaseLocks(const DbfTable& t, LockRanges* r) {
  if (!r->held) return;
  UnlockTaken(t, r);
  r->held = 0;
}

bool TakeTableLocks(DbfTable& t) {
  if (t.tableLocks.held) return true;
  if (t.appendLocks.held) FlushHeader(t);
  if (t.appendLocks.held) return false;
  TableLockRanges(t, &t.tableLocks);
  return TakeLocks(t, &t.tableLocks);
}

void ReleaseTableLocks(DbfTable& t) {
  // Appends made under the file locks (their own locks not taken) have
  // their count written while the file locks still keep others out.
  if (t.appendLocks.held && t.appendLocks.taken == 0) FlushHeader(t);
  ReleaseLocks(t, &t.tableLocks);
}
