// Record marks as plain data (MarkSet): one bit per record in 16-bit words,
// the most significant bit for the lowest record, with the set's capacity and
// the count of marked records; and which records a job works on
// (RecordSelection): every record, or the marked ones of such a set. A job
// that reads or changes marks takes one of these; the browse run keeps its
// set in the Browser (screen/mark_set.h) and hands the words over as they are.
#pragma once

#include <cstdint>

struct MarkSet {
  uint16_t* words = nullptr;  // null: no record is marked
  uint32_t capacity = 0;      // records the words have bits for
  uint32_t count = 0;         // marked records
};

inline uint16_t MarkBit(uint32_t record) { return static_cast<uint16_t>(0x8000u >> ((record - 1) % 16)); }
inline uint32_t MarkWord(uint32_t record) { return (record - 1) / 16; }

// A record beyond the capacity is unmarked; with a count of 0 every record
// is, whatever bits an earlier mark-all left beyond the records.
inline bool IsMarked(const MarkSet& set, uint32_t record) {
  return set.count != 0 && set.words && record >= 1 && record <= set.capacity &&
         (set.words[MarkWord(record)] & MarkBit(record)) != 0;
}

// Records beyond the capacity (or without a set) are left alone. The count
// decides, not a bit alone, so it never goes below zero.
inline void SetMark(MarkSet& set, uint32_t record) {
  if (!set.words || record < 1 || record > set.capacity) return;
  if (!IsMarked(set, record)) ++set.count;
  set.words[MarkWord(record)] |= MarkBit(record);
}
inline void ClearMark(MarkSet& set, uint32_t record) {
  if (!IsMarked(set, record)) return;
  --set.count;
  set.words[MarkWord(record)] &= static_cast<uint16_t>(~MarkBit(record));
}

// The first marked record from `from` to `last`; 0 when there is none.
inline uint32_t FirstMarkedFrom(const MarkSet& set, uint32_t from, uint32_t last) {
  // In 64 bits: with last = 2^32 - 1 a 32-bit r could never pass it.
  for (uint64_t r = from; r <= last; ++r)
    if (IsMarked(set, static_cast<uint32_t>(r))) return static_cast<uint32_t>(r);
  return 0;
}

// Which records a job works on. A record beyond the words' capacity is not in
// the set.
struct RecordSelection {
  const uint16_t* words = nullptr;  // null: every record
  uint32_t capacity = 0;            // records the words cover
  uint32_t count = 0;               // records in the set
};

inline bool IsSelected(const RecordSelection& s, uint32_t record) {
  return s.words == nullptr ||
         (record >= 1 && record <= s.capacity && (s.words[MarkWord(record)] & MarkBit(record)) != 0);
}

// The first selected record at or after from and at most last; 0 when none.
inline uint32_t NextSelected(const RecordSelection& s, uint32_t from, uint32_t last) {
  for (uint64_t r = from; r <= last; ++r)
    if (IsSelected(s, static_cast<uint32_t>(r))) return static_cast<uint32_t>(r);
  return 0;
}
