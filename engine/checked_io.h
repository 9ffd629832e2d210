// The one door through which the engine reads and writes table and memo files
// at an offset. Every offset or length that came from a file passes SpanFits
// or ReadAt/WriteAt, which refuse negative offsets, sums that overflow and
// spans outside a known limit, so hostile input cannot steer a read or a loop.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// True when [offset, offset + length) lies within [0, limit) without overflow.
bool SpanFits(uint64_t offset, uint64_t length, uint64_t limit);

// Seeks to offset and reads size bytes; *done receives the count read.
// Answers false when the offset is beyond 2^63 - size, the seek or the read
// fails; a short read answers true with *done < size.
bool ReadAt(PlatFile file, uint64_t offset, void* buffer, uint32_t size, uint32_t* done);
// Reads exactly size bytes at offset; false on any failure or short read.
bool ReadAllAt(PlatFile file, uint64_t offset, void* buffer, uint32_t size);
// Writes exactly size bytes at offset; a write that moves fewer bytes is
// followed by another for the rest, so that a record or a header written in
// place is not left half old and half new by a passing short write. False
// when a write fails or moves nothing.
bool WriteAllAt(PlatFile file, uint64_t offset, const void* buffer, uint32_t size);

// Size of an open file, or false.
bool FileLength(PlatFile file, uint64_t* size);
