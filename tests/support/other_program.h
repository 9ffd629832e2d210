// Another program beside a table on a real file: a handle of its own, opened
// as the programs that share a table open it, that takes the byte-range
// locks each family takes for a record (dBase, Clipper, FoxPro without a
// structural index; the offsets as their documentation gives them), so a
// test can hold one against this system or find whether this system holds
// the table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

struct OtherProgram {
  explicit OtherProgram(const std::string& path);
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // The byte each family locks for record n of a table of that header and
  // record length: 0 dBase, 1 Clipper, 2 FoxPro.
  static uint64_t RecordLockAt(int family, uint32_t n, uint32_t headerLength, uint32_t recordLength);
  static constexpr int kFamilies = 3;
  // How many of the families' locks of record n it can take now (each let
  // go again at once).
  int RecordLocksTaken(uint32_t n, uint32_t headerLength, uint32_t recordLength) const;
  // The same summed over records 1 to last.
  int LocksTakenUpTo(uint32_t last, uint32_t headerLength, uint32_t recordLength) const;

  PlatFile file = kNoFile;
};
