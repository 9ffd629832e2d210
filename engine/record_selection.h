// Which records a job works on, as plain data: every record of the table, or
// the records of a set of record numbers kept one bit per record in 16-bit
// words, the most significant bit for the lowest record (the layout of the
// browse screen's MarkSet, which hands its words over as they are). A record
// beyond the words' capacity is not in the set.
#pragma once

#include <cstdint>

struct RecordSelection {
  const uint16_t* words = nullptr;  // null: every record
  uint32_t capacity = 0;            // records the words cover
  uint32_t count = 0;               // records in the set
};

inline uint16_t RecordBit(uint32_t record) { return static_cast<uint16_t>(0x8000u >> ((record - 1) % 16)); }
inline uint32_t RecordWord(uint32_t record) { return (record - 1) / 16; }

// True when record (1-based) is in the words.
inline bool RecordInWords(const uint16_t* words, uint32_t capacity, uint32_t record) {
  return record >= 1 && record <= capacity && (words[RecordWord(record)] & RecordBit(record)) != 0;
}

inline bool IsSelected(const RecordSelection& s, uint32_t record) {
  return s.words == nullptr || RecordInWords(s.words, s.capacity, record);
}

// The first selected record at or after from and at most last; 0 when none.
inline uint32_t NextSelected(const RecordSelection& s, uint32_t from, uint32_t last) {
  // In 64 bits: with last = 2^32 - 1 a 32-bit r could never pass it.
  for (uint64_t r = from; r <= last; ++r)
    if (IsSelected(s, static_cast<uint32_t>(r))) return static_cast<uint32_t>(r);
  return 0;
}
