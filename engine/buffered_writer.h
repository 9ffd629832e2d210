// A buffered sequential writer over an open file, for the writers that stream
// a whole file (exports, the pack's rebuilt table, view templates). Bytes
// collect in a run-heap buffer and go to the file a buffer at a time. The
// first failure (no memory, a failed or short write) sticks: later puts do
// nothing, and WriterFinish answers it. The writer never opens, closes, seeks
// or truncates the file; its owner does. A writer may also pour into a sink
// of its owner's (standard output, which has no positions) in place of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

enum WriterCode : int {
  kWriterOk = 0,
  kWriterNoMemory = 1,   // the buffer could not be allocated
  kWriterFailed = 2,     // a write failed or came up short
};

// Takes a full buffer in order; false when the bytes could not all be taken.
struct WriterSink {
  bool (*put)(void* context, const void* bytes, uint32_t size) = nullptr;
  void* context = nullptr;
};

struct BufferedWriter {
  PlatFile file;      // where the bytes go; owned by the caller
  WriterSink sink;    // when its put is set, the bytes go to it instead
  uint8_t* buffer;    // run memory, capacity bytes
  uint32_t capacity;
  uint32_t used;      // bytes waiting in the buffer
  uint64_t written;   // bytes handed to the file so far
  int error;          // the first WriterCode other than kWriterOk, sticky
  bool diskFull;      // kWriterFailed because the disk is full (PlatDiskFull)
};

inline constexpr uint32_t kWriterDefaultCapacity = 64 * 1024;

// Starts writing to file with a buffer of capacity bytes; on no memory the
// writer is in error from the start (and WriterFinish answers it).
void WriterBegin(BufferedWriter& w, PlatFile file, uint32_t capacity = kWriterDefaultCapacity);
// The same with the bytes going to sink.
void WriterBeginSink(BufferedWriter& w, const WriterSink& sink, uint32_t capacity = kWriterDefaultCapacity);
void WriterPut(BufferedWriter& w, const void* bytes, size_t size);
void WriterPutText(BufferedWriter& w, std::string_view text);
void WriterPutByte(BufferedWriter& w, uint8_t byte);
// count copies of byte (padding).
void WriterFill(BufferedWriter& w, uint8_t byte, size_t count);
// Bytes put so far, written or waiting.
inline uint64_t WriterPosition(const BufferedWriter& w) { return w.written + w.used; }
// Writes what is waiting, frees the buffer and answers the sticky code. The
// file stays open; flushing it to the disk is the owner's (or the rewrite's).
int WriterFinish(BufferedWriter& w);
