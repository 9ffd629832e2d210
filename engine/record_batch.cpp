// The record batch: images in one block of the engine heap, the records in
// a small hash set.
#include "engine/record_batch.h"

#include <cstring>

#include "engine/engine_heap.h"

namespace {

constexpr uint32_t kImageBytes = 1024 * 1024;
constexpr uint32_t kMaxRecords = 8192;

}  // namespace

bool BatchBegin(RecordBatch& b, DbfTable& t) {
  const uint32_t length = t.header.recordLength;
  uint32_t capacity = length != 0 ? kImageBytes / (2 * length) : 0;
  if (capacity > kMaxRecords) capacity = kMaxRecords;
  if (capacity == 0) capacity = 1;
  b = RecordBatch{&t, static_cast<RecordChange*>(EngineAlloc(sizeof(RecordChange) * capacity)),
                  static_cast<uint8_t*>(EngineAlloc(size_t{capacity} * 2 * length)),
                  static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * 2 * capacity)), capacity, 0};
  return b.changes != nullptr && b.images != nullptr && b.seen != nullptr;
}

void BatchEnd(RecordBatch& b) {
  EngineFree(b.changes);
  EngineFree(b.images);
  EngineFree(b.seen);
  b = RecordBatch{};
}

uint8_t* BatchAdd(RecordBatch& b, uint32_t record) {
  if (b.count == b.capacity || record == 0) return nullptr;
  const uint32_t slots = 2 * b.capacity;
  uint32_t k = (record * 2654435761u) % slots;
  for (; b.seen[k] != 0; k = (k + 1) % slots)
    if (b.seen[k] == record) return nullptr;
  b.seen[k] = record;
  const uint32_t length = b.table->header.recordLength;
  uint8_t* was = b.images + size_t{b.count} * 2 * length;
  b.changes[b.count++] = RecordChange{record, was, was + length};
  return was;
}

bool BatchAddBuffered(RecordBatch& b) {
  const DbfTable& t = *b.table;
  uint8_t* was = BatchAdd(b, t.bufferedRecord);
  if (was == nullptr) return false;
  std::memcpy(was, t.storedRecord, t.header.recordLength);
  std::memcpy(was + t.header.recordLength, t.recordBuffer, t.header.recordLength);
  return true;
}

int BatchWrite(RecordBatch& b, uint32_t* written, const BatchResolver& resolver) {
  DbfTable& t = *b.table;
  uint32_t done = 0;
  int code = b.count != 0 ? PrepareRecordWrites(t, b.changes, b.count) : kRecordOk;
  for (uint32_t i = 0; code == kRecordOk && i < b.count; ++i) {
    const RecordChange& c = b.changes[i];
    code = WriteRecordChange(t, c.record, c.was, c.now);
    if (code != kRecordOk && resolver.resolve != nullptr) code = resolver.resolve(resolver.context, t, c, code);
    if (code == kRecordOk) ++done;
  }
  std::memset(b.seen, 0, sizeof(uint32_t) * 2 * b.capacity);
  b.count = 0;
  if (written != nullptr) *written = done;
  return code;
}
