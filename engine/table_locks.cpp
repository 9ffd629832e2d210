// The lock ranges of each family and taking them. A set is kept sorted with
// overlapping ranges joined: a handle may not lock a range it already holds
// on Windows, and two families' ranges can meet (Clipper's file lock and
// FoxPro's lie side by side).
#include "engine/table_locks.h"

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

// Adds [offset, offset + length) to the set, joined with the ranges it meets.
void Add(LockRanges* r, uint64_t offset, uint64_t length) {
  uint64_t end = offset + length;
  uint8_t kept = 0;
  for (uint8_t i = 0; i < r->count; ++i) {
    const uint64_t otherEnd = r->offset[i] + r->length[i];
    if (r->offset[i] <= end && offset <= otherEnd) {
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

void LeaveOutHeld(LockRanges* r, const LockRanges& held) {
  if (!held.held) return;
  for (uint8_t k = 0; k < held.count; ++k) {
    const uint64_t from = held.offset[k], to = held.offset[k] + held.length[k];
    LockRanges left;
    Start(&left);
    for (uint8_t i = 0; i < r->count; ++i) {
      const uint64_t start = r->offset[i], end = r->offset[i] + r->length[i];
      if (end <= from || to <= start) {
        Add(&left, start, end - start);
        continue;
      }
      // The parts before and after the held range; a set that would not
      // hold them keeps its range whole.
      const uint8_t pieces = static_cast<uint8_t>((start < from ? 1 : 0) + (to < end ? 1 : 0));
      if (left.count + pieces + (r->count - i - 1) > kMaxLockRanges) return;
      if (start < from) Add(&left, start, from - start);
      if (to < end) Add(&left, to, end - to);
    }
    *r = left;
  }
}

bool TakeLocks(const DbfTable& t, LockRanges* r) {
  if (r->held) return true;
  const uint32_t start = PlatTickCount();
  for (uint8_t i = 0; i < r->count; ++i) {
    while (!PlatFileLock(t.file, r->offset[i], r->length[i])) {
      if (PlatTickCount() - start >= kLockWaitMilliseconds) {
        while (i-- > 0) PlatFileUnlock(t.file, r->offset[i], r->length[i]);
        return false;
      }
      PlatSleep(kLockRetryMilliseconds);
    }
  }
  r->held = 1;
  return true;
}

void ReleaseLocks(const DbfTable& t, LockRanges* r) {
  if (!r->held) return;
  for (uint8_t i = 0; i < r->count; ++i) PlatFileUnlock(t.file, r->offset[i], r->length[i]);
  r->held = 0;
}
