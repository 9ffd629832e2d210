// The memo check: one pass over the records, a bit per block of the memo
// file for the blocks the references use, the free space counted from it.
// Every block number and length from the files passes the checked reader
// (MemoTextSpan), so a hostile table cannot steer a read or the map.
#include "engine/memo_check.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"

namespace {

// Records between two steps of progress.
constexpr uint32_t kStepRecords = 4096;

struct BlockMap {
  uint8_t* bits;
  uint64_t blocks;
};

bool Used(const BlockMap& m, uint64_t block) { return (m.bits[block >> 3] >> (block & 7)) & 1; }
void Use(BlockMap& m, uint64_t block) { m.bits[block >> 3] = static_cast<uint8_t>(m.bits[block >> 3] | 1 << (block & 7)); }

void Note(MemoCheck* out, uint32_t record, const FieldDesc* field, int64_t block, int fault) {
  ++out->faults[fault];
  if (out->findingCount < kMemoFindingsKept) out->findings[out->findingCount++] = MemoFinding{record, field, block, fault};
}

// Checks the current field's reference of the buffered record.
void CheckReference(const DbfTable& t, uint32_t record, uint64_t headerBlocks, uint8_t* buffer, BlockMap& map,
                    MemoCheck* out) {
  const int64_t block = MemoBlockNumber(t);
  if (block == 0) return;
  ++out->references;
  if (block < 0 || static_cast<uint64_t>(block) >= map.blocks) return Note(out, record, t.currentField, block, kMemoOutside);
  if (static_cast<uint64_t>(block) < headerBlocks) return Note(out, record, t.currentField, block, kMemoInHeader);
  MemoSpan span;
  if (block > UINT32_MAX || MemoTextSpan(t, static_cast<uint32_t>(block), buffer, &span) != kMemoDone)
    return Note(out, record, t.currentField, block, kMemoDamaged);
  // The memo runs from its block to the one holding its last byte (a dBase
  // III memo's end byte included).
  const uint64_t end = span.offset + span.length + (t.memoKind == kMemoDbase3 ? 1 : 0);
  uint64_t last = (end > span.offset ? end - 1 : span.offset) / t.memoBlockSize;
  if (last >= map.blocks) last = map.blocks - 1;
  bool shared = false;
  for (uint64_t b = static_cast<uint64_t>(block); b <= last; ++b) {
    shared = shared || Used(map, b);
    if (!Used(map, b)) {
      Use(map, b);
      ++out->usedBlocks;
    }
  }
  if (shared) Note(out, record, t.currentField, block, kMemoShared);
}

}  // namespace

int CheckMemos(DbfTable& t, const JobProgress* progress, MemoCheck* out) {
  *out = MemoCheck{};
  uint64_t size = 0;
  if (t.memoFile == kNoFile || !MemoBlockSizeUsable(t.memoKind, t.memoBlockSize)) return kMemoCheckNoFile;
  if (!FileLength(t.memoFile, &size)) return kMemoCheckReadFailed;
  const uint32_t blockSize = t.memoBlockSize;
  BlockMap map{nullptr, (size + blockSize - 1) / blockSize};
  const uint64_t headerBlocks = (kMemoHeaderSize + blockSize - 1) / blockSize;
  map.bits = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(map.blocks / 8 + 1)));
  auto* buffer = static_cast<uint8_t*>(EngineAlloc(blockSize));
  int code = map.bits != nullptr && buffer != nullptr ? kMemoCheckDone : kMemoCheckNoMemory;
  FieldDesc* const current = t.currentField;
  const uint32_t count = t.header.recordCount;
  JobBegin(progress, nullptr, count);
  for (uint32_t r = 1; code == kMemoCheckDone && r <= count; ++r) {
    if (ReadRecord(t, r) != kRecordOk) {
      code = kMemoCheckReadFailed;
      break;
    }
    for (FieldDesc* f = t.firstField; f != nullptr; f = f->next) {
      if (!IsReferenceForm(f->form)) continue;
      t.currentField = f;
      CheckReference(t, r, headerBlocks, buffer, map, out);
    }
    if ((r % kStepRecords == 0 || r == count) && JobStep(progress, r % kStepRecords == 0 ? kStepRecords : r % kStepRecords))
      code = kMemoCheckCancelled;
  }
  t.currentField = current;
  for (uint64_t b = headerBlocks; code != kMemoCheckNoMemory && b < map.blocks; ++b) {
    if (Used(map, b)) continue;
    ++out->freeBlocks;
    const uint64_t start = b * blockSize;
    out->freeBytes += size - start < blockSize ? size - start : blockSize;
  }
  EngineFree(buffer);
  EngineFree(map.bits);
  return code;
}
