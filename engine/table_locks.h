// The byte-range locks that the programs sharing a table test before they
// write, taken the way each family of them takes its own, so that a record
// or an append of this system is kept out while such a program holds its
// lock, and such a program is kept out while this system writes. The ranges
// lie far beyond the data (the locks guard bytes nobody reads), and a
// family's file lock covers all of its record locks:
//
//  dBase III+/IV/5 (the offsets Xbase64's dBase lock flavour documents):
//    header byte 0xEFFFFFFE, append byte 0xEFFFFFFF, record n at
//    0xEFFFFFFE - n; a table lock holds 0xEFFFFFFE-0xEFFFFFFF and tests
//    the 1,000,000,000 record bytes below them.
//  Clipper (DBFNTX, and Harbour's default scheme; Harbour's hbrdddbf.h):
//    base 1,000,000,000: header and append byte at the base, record n at
//    base + n, the file lock base + 1 for 1,000,000,000 bytes.
//  FoxPro and Visual FoxPro (Harbour's VFP scheme), by header byte 28:
//    without a structural index (bit 0x01 clear): base 0x40000000, header
//    byte at the base, record n at the base plus the record's file offset,
//    the file lock base + 1 for 0x3FFFFFFD bytes; with one (bit set): base
//    0x7FFFFFFE, header byte at the base, record n at base - n, the file
//    lock 0x07FFFFFF bytes ending just below the base.
//
// This system takes every family's locks (one kind of program shares a
// table, but which one is not written in it): a record write locks the
// record in each family and dBase's header byte (dBase's own record write
// holds it too); an append locks each family's header byte and dBase's
// append byte. A run over the whole table (a pack, a replace run) holds
// every family's file lock from its start to its end, so that no program
// writes a record while it reads and writes them all. A range the table
// holds already through another of its sets (the file locks, or the append
// locks while appended records wait for their count: dBase's header byte of
// a record write) is not taken again: a handle may not lock a range it holds
// on Windows, and a POSIX unlock would free it for the other set too. A lock that another
// program holds is tried again for a short while (kLockWaitMilliseconds);
// then the write or the run is refused and nothing is written.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

inline constexpr uint32_t kLockWaitMilliseconds = 500;
inline constexpr uint32_t kLockRetryMilliseconds = 10;

// The ranges one write locks, in the order they are taken.
void RecordLockRanges(const DbfTable& table, uint32_t record, LockRanges* ranges);
void AppendLockRanges(const DbfTable& table, LockRanges* ranges);
// Every family's file lock: the whole table kept from other writers.
void TableLockRanges(const DbfTable& table, LockRanges* ranges);

// Takes every range of ranges on the table's file, each tried until the
// wait is over; false (nothing held) when one of them stays with another
// program. ranges->held tells what is held, ranges->taken which ranges
// were locked for it (the others the table held already).
bool TakeLocks(const DbfTable& table, LockRanges* ranges);
// Releases what TakeLocks took (nothing when nothing is held).
void ReleaseLocks(const DbfTable& table, LockRanges* ranges);

// The file locks of a whole-table run, kept in table.tableLocks: false,
// nothing held, when another program holds a lock in the table past the
// wait. A count this run still owes is written first (its append locks lie
// inside the file locks); when it cannot be, the run is refused too. A
// count owed for records appended meanwhile is written before they go.
bool TakeTableLocks(DbfTable& table);
void ReleaseTableLocks(DbfTable& table);
