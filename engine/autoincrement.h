// Fields no write of this system changes on its own account, and the
// counters of Visual FoxPro's autoincrementing fields. An I field of a
// standard table whose flags hold 0x0C keeps in its descriptor the value the
// next record takes (bytes 19-22, u32 little-endian) and the step (byte 23):
// a record the user adds takes the value and the counter moves on, in the
// descriptor on the file, under the append locks. Fields of a type the
// engine does not know (dBase 7's O, @ and +, a Z) hold bytes whose meaning
// it cannot tell: they are shown as stored and never written.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

inline constexpr uint8_t kAutoIncrementFlags = 0x0C;

bool IsAutoIncrement(const DbfTable& table, const FieldDesc& field);
// False for the autoincrement fields and the fields of unknown types: the
// editors show them read-only, a record write keeps them as the file holds
// them.
bool IsFieldWritable(const DbfTable& table, const FieldDesc& field);
// True when the table has an autoincrement field.
bool HasAutoIncrement(const DbfTable& table);

// For a record being appended: each counter read again from the file (a
// table this run created excepted), its value stored into the record buffer
// and the counter moved on by its step in memory. False when a descriptor
// cannot be read (nothing is changed then).
bool TakeAutoIncrements(DbfTable& table);
// Writes the counters (descriptor bytes 19-22) of every autoincrement field;
// false when a write fails.
bool WriteAutoIncrements(DbfTable& table);
// Reads the counters again from the file, so that a copy of the table (pack,
// export) keeps another program's latest one. Harmless without such fields.
void RefreshAutoIncrements(DbfTable& table);
