// The buffered writer: one write call per full buffer; a write that moves
// fewer bytes than asked counts as a failure, as the disk is then full.
#include "engine/buffered_writer.h"

#include <cstring>

#include "engine/engine_heap.h"

namespace {

void Drain(BufferedWriter& w) {
  if (w.error != kWriterOk || w.used == 0) return;
  uint32_t done = 0;
  if (w.sink.put ? !w.sink.put(w.sink.context, w.buffer, w.used)
                 : !PlatFileWrite(w.file, w.buffer, w.used, &done) || done != w.used) {
    w.error = kWriterFailed;
    w.diskFull = !w.sink.put && PlatDiskFull();
    return;
  }
  w.written += w.used;
  w.used = 0;
}

// The room for the next piece, after draining a full buffer; 0 once the
// writer is in error.
size_t Room(BufferedWriter& w) {
  if (w.error == kWriterOk && w.used == w.capacity) Drain(w);
  return w.error == kWriterOk ? w.capacity - w.used : 0;
}

}  // namespace

void WriterBegin(BufferedWriter& w, PlatFile file, uint32_t capacity) {
  w = BufferedWriter{};
  w.file = file;
  w.capacity = capacity == 0 ? kWriterDefaultCapacity : capacity;
  w.buffer = static_cast<uint8_t*>(EngineAlloc(w.capacity));
  if (!w.buffer) w.error = kWriterNoMemory;
}

void WriterBeginSink(BufferedWriter& w, const WriterSink& sink, uint32_t capacity) {
  WriterBegin(w, kNoFile, capacity);
  w.sink = sink;
}

void WriterPut(BufferedWriter& w, const void* bytes, size_t size) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (size != 0) {
    const size_t room = Room(w);
    if (room == 0) return;
    const size_t step = size < room ? size : room;
    std::memcpy(w.buffer + w.used, from, step);
    w.used += static_cast<uint32_t>(step);
    from += step;
    size -= step;
  }
}

void WriterPutText(BufferedWriter& w, std::string_view text) { WriterPut(w, text.data(), text.size()); }

void WriterPutByte(BufferedWriter& w, uint8_t byte) {
  if (Room(w) != 0) w.buffer[w.used++] = byte;
}

void WriterFill(BufferedWriter& w, uint8_t byte, size_t count) {
  while (count != 0) {
    const size_t room = Room(w);
    if (room == 0) return;
    const size_t step = count < room ? count : room;
    std::memset(w.buffer + w.used, byte, step);
    w.used += static_cast<uint32_t>(step);
    count -= step;
  }
}

int WriterFinish(BufferedWriter& w) {
  Drain(w);
  EngineFree(w.buffer);
  w.buffer = nullptr;
  w.used = 0;
  return w.error;
}
