// The indexes of an open table kept current through the engine's record
// writes: an observer of the table (RecordObserver) puts each write's new
// keys into every kept file before the record is written, refusing the
// write (kRecordRefused) when a kept file cannot take them, and takes the
// old keys out once it is written. A write told before but never after (it
// failed, or the other observer refused it) is put right at the next write
// and at the detach: the record's entries become those of the bytes the
// file holds. The kept files are TableIndexes::kept (a structural file
// always, the others as the user chose); one that cannot be kept current is
// refused, or, where the user accepts it, left as it is and named so.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/index_open.h"

struct IndexKeeper {
  TableIndexes* set = nullptr;
  DbfTable* table = nullptr;
  char alias[16] = {};                       // the table's base name, for ALIAS->FIELD keys
  uint8_t acceptStale = 0;                   // a kept file that cannot be kept current is left as it is
  uint8_t clearFlag = 0;                     // and a structural one left so clears byte 28's index bit
  uint8_t leftStale[kTableIndexMax] = {};    // files a change of this run passed by (not kept, or accepted)
  uint8_t damaged[kTableIndexMax] = {};      // files whose entries could not be put right: rebuild them
  uint8_t flagCleared = 0;                   // byte 28's bit cleared in the header image, not yet flushed
  // Why the last write was refused: kIndexNotCurrent (a tag that cannot be
  // kept current), kIndexReadOnly (a file open for reading only) or the code
  // of a failed page read or write; the file and the tag.
  int refusedCode = kIndexOk;
  uint16_t refusedFile = 0;
  uint16_t refusedTag = 0;
  // A write told before and not yet after: its record (0 none) and images.
  uint32_t pendingRecord = 0;
  uint8_t pendingAppend = 0;
  uint8_t* pendingWas = nullptr;             // recordLength bytes each, in one block (engine heap)
  uint8_t* pendingNow = nullptr;
  uint8_t* held = nullptr;                   // the record as the file holds it, for the repair
};

// True when file can be kept current: every tag's key and FOR clause are
// built and the file is open for writing.
bool KeeperCanKeep(const IndexKeeper& k, uint16_t file);

// Starts keeping set current through table's writes (the policy as set in
// k before the call); false when the table has no observer slot left or no
// memory (nothing is watched then).
bool AttachIndexKeeper(IndexKeeper& k, DbfTable& table, TableIndexes* set);
// Puts right a write that was never completed, stops watching and frees the
// images; the set stays open. Call it before the table closes.
void DetachIndexKeeper(IndexKeeper& k);

// The kept file and tag that would refuse a change, with its code
// (kIndexNotCurrent, or kIndexReadOnly with tag 0; a structural index that
// is there but did not open: file kTableIndexMax and the code it opened
// with): true when there is one, so that a command refuses before it writes
// anything. With acceptStale nothing refuses.
bool KeeperRefuses(const IndexKeeper& k, uint16_t* file, uint16_t* tag, int* code);
// Every kept file that can be rebuilt, written again from the table; the
// first failure's code (the others are rebuilt all the same), or
// kIndexNotCurrent for a kept file that cannot be rebuilt, with that file in
// *failed; *rebuilt counts the files written. A rebuilt file holds exactly
// the table's keys again and is no longer named as left behind or damaged;
// cursors on it must be opened again.
int RebuildKeptFiles(IndexKeeper& k, uint16_t* rebuilt, uint16_t* failed);
