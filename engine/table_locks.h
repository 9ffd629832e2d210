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
// append byte. A lock that another program holds is tried again for a
// short while (kLockWaitMilliseconds); then the write is refused and
// nothing is written.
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

// Leaves out of ranges the bytes that ranges held already by the same handle
// cover (a record written while the append locks are held): a handle may
// not lock a range it holds on Windows.
void LeaveOutHeld(LockRanges* ranges, const LockRanges& held);
// Takes every range of ranges on the table's file, each tried until the
// wait is over; false (nothing held) when one of them stays with another
// program. ranges->held tells what is held.
bool TakeLocks(const DbfTable& table, LockRanges* ranges);
// Releases what TakeLocks took (nothing when nothing is held).
void ReleaseLocks(const DbfTable& table, LockRanges* ranges);
