// The MarkSet: one bit per record in 16-bit words, the most significant bit
// for the lowest record. Mark tests are a word load and a mask.
#include "screen/mark_set.h"

#include <bit>

#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// Words 0 … (N + 16) / 16 - 1: the ones mark-all, unmark-all and invert touch.
// Counted in 64 bits: N may be 2^32 - 1.
uint32_t UsedWords(const Browser& b) {
  const uint64_t words = (uint64_t{RecordCount(b)} + 16) / 16;
  const uint64_t capacityWords = (uint64_t{b.markCapacity} + 15) / 16;
  return static_cast<uint32_t>(words < capacityWords ? words : capacityWords);
}

}  // namespace

bool EnsureMarkSet(Browser& b) {
  if (b.marks) return true;
  // In 64 bits, so that a count near 2^32 cannot wrap into a tiny set; the
  // capacity in bits is held at what its 32 bits can say, which still
  // covers every record number.
  const uint64_t words = ((uint64_t{RecordCount(b)} + 256) / 16) & ~uint64_t{3};
  b.marks = static_cast<uint16_t*>(RunAlloc(static_cast<size_t>(words) * 2));
  if (!b.marks) {
    ReportError(b, kErrMemory);
    return false;
  }
  b.markCapacity = static_cast<uint32_t>(words * 16 < UINT32_MAX ? words * 16 : UINT32_MAX);
  return true;
}

void DropMarks(Browser& b) {
  RunFree(b.marks);
  b.marks = nullptr;
  b.markCapacity = 0;
  b.markedCount = 0;
  b.markedOnly = 0;
}

bool DropOutgrownMarks(Browser& b) {
  if (!b.marks || uint64_t{RecordCount(b)} + 16 <= b.markCapacity) return false;
  DropMarks(b);
  EnsureMarkSet(b);
  return true;
}

MarkSet MarksOf(const Browser& b) { return {b.marks, b.markCapacity, b.markedCount}; }

bool IsMarked(const Browser& b, uint32_t record) { return IsMarked(MarksOf(b), record); }

void SetMark(Browser& b, uint32_t record) {
  if (!EnsureMarkSet(b)) return;
  MarkSet set = MarksOf(b);
  SetMark(set, record);
  b.markedCount = set.count;
}

void ToggleMark(Browser& b, uint32_t record) {
  if (!EnsureMarkSet(b)) return;
  MarkSet set = MarksOf(b);
  if (IsMarked(set, record)) ClearMark(set, record);
  else SetMark(set, record);
  b.markedCount = set.count;
}

void MarkAll(Browser& b) {
  if (!EnsureMarkSet(b)) return;
  for (uint32_t w = 0; w < UsedWords(b); ++w) b.marks[w] = 0xFFFF;
  b.markedCount = RecordCount(b);
}

void UnmarkAll(Browser& b) {
  b.markedOnly = 0;
  if (!EnsureMarkSet(b)) return;
  for (uint32_t w = 0; w < UsedWords(b); ++w) b.marks[w] = 0;
  b.markedCount = 0;
}

void InvertMarks(Browser& b) {
  if (!EnsureMarkSet(b)) return;
  const uint32_t n = RecordCount(b);
  const uint32_t words = UsedWords(b);
  uint32_t count = 0;
  for (uint32_t w = 0; w < words; ++w) {
    b.marks[w] = static_cast<uint16_t>(~b.marks[w]);
    const uint64_t first = uint64_t{w} * 16 + 1;  // record of the word's top bit
    if (first + 15 <= n) {
      count += std::popcount(b.marks[w]);
    } else {
      for (uint64_t r = first; r <= n; ++r) count += (b.marks[w] & MarkBit(static_cast<uint32_t>(r))) != 0;
    }
  }
  b.markedCount = count;
}

uint32_t FirstMarkedFrom(const Browser& b, uint32_t from) { return FirstMarkedFrom(MarksOf(b), from, RecordCount(b)); }

uint32_t LastMarkedFrom(const Browser& b, uint32_t from) {
  for (uint32_t r = from; r >= 1; --r)
    if (IsMarked(b, r)) return r;
  return 0;
}

RecordSelection MarkedSelection(const Browser& b) {
  if (b.markedCount == 0 || !b.marks) return RecordSelection{};
  return RecordSelection{b.marks, b.markCapacity, b.markedCount};
}
