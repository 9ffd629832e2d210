// Offset-checked reads and writes over the platform file layer.
#include "engine/checked_io.h"

namespace {
constexpr uint64_t kMaxOffset = (uint64_t{1} << 63) - 1;
}

bool SpanFits(uint64_t offset, uint64_t length, uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

bool ReadAt(PlatFile file, uint64_t offset, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  if (!SpanFits(offset, size, kMaxOffset)) return false;
  if (!PlatFileSeek(file, static_cast<int64_t>(offset), kSeekBegin, nullptr)) return false;
  return PlatFileRead(file, buffer, size, done);
}

bool ReadAllAt(PlatFile file, uint64_t offset, void* buffer, uint32_t size) {
  uint32_t done;
  return ReadAt(file, offset, buffer, size, &done) && done == size;
}

bool WriteAllAt(PlatFile file, uint64_t offset, const void* buffer, uint32_t size) {
  if (!SpanFits(offset, size, kMaxOffset)) return false;
  if (!PlatFileSeek(file, static_cast<int64_t>(offset), kSeekBegin, nullptr)) return false;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (uint32_t written = 0; written < size;) {
    uint32_t done = 0;
    if (!PlatFileWrite(file, bytes + written, size - written, &done) || done == 0) return false;
    written += done;
  }
  return true;
}

bool FileLength(PlatFile file, uint64_t* size) {
  int64_t length = 0;
  if (!PlatFileSize(file, &length) || length < 0) return false;
  *size = static_cast<uint64_t>(length);
  return true;
}
