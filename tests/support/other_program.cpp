#include "other_program.h"

OtherProgram::OtherProgram(const std::string& path)
    : file(PlatFileOpen(path.c_str(), kFileRead | kFileWrite | kShareRead | kShareWrite)) {}

OtherProgram::~OtherProgram() { PlatFileClose(file); }

uint64_t OtherProgram::RecordLockAt(int family, uint32_t n, uint32_t headerLength, uint32_t recordLength) {
  switch (family) {
    case 0: return 0xEFFFFFFEull - n;
    case 1: return 1000000000ull + n;
    default: return 0x40000000ull + headerLength + uint64_t{n - 1} * recordLength;
  }
}

int OtherProgram::RecordLocksTaken(uint32_t n, uint32_t headerLength, uint32_t recordLength) const {
  int taken = 0;
  for (int family = 0; family < kFamilies; ++family) {
    const uint64_t at = RecordLockAt(family, n, headerLength, recordLength);
    if (!PlatFileLock(file, at, 1)) continue;
    PlatFileUnlock(file, at, 1);
    ++taken;
  }
  return taken;
}

int OtherProgram::LocksTakenUpTo(uint32_t last, uint32_t headerLength, uint32_t recordLength) const {
  int taken = 0;
  for (uint32_t n = 1; n <= last; ++n) taken += RecordLocksTaken(n, headerLength, recordLength);
  return taken;
}
