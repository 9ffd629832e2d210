// Which of the two layouts a table is in, decided once when it opens.
//
// This system's own layout reads a descriptor's length as a u16 at bytes
// 16-17, the decimals at 18 and the flags at 19; the standard layout, which
// other programs write, reads the length from byte 16 (a C field also from
// byte 17 as its high byte, without decimals), the decimals at 17 and the
// flags at 18. The decision tries both readings of the descriptors:
//  - only the standard reading fits, its lengths and the deletion flag
//    adding up to exactly the record length: standard;
//  - both fit: standard only on clear evidence, else the system's own:
//    a type-0 field with 0x05 at byte 18 and not at byte 19, or, over a
//    sample of the first live records (at most 64 records and 64 KiB, read
//    only when the descriptors leave the question open), C values whose
//    count bytes exceed the field in most values, or M fields of length 10
//    and N fields of length 8 holding ASCII digits or blanks in every record;
//  - neither fits: kOpenNoLayout, or kOpenDbase7 for a dBase 7 table whose
//    48-byte descriptors explain its record length.
// A forced choice takes its layout when that reading fits, else kOpenNoLayout.
// The decision is kept in DbfTable::layout; every writer reads it from there.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

// How the layout is chosen; also the values of the setting "Layout".
enum LayoutChoice : uint8_t {
  kLayoutAuto = 0,           // the table decides
  kLayoutForceSystem = 1,    // this system's own layout
  kLayoutForceStandard = 2,  // the standard layout
};

// The sample the decision may read: at most this many records and bytes.
inline constexpr uint32_t kLayoutSampleRecords = 64;
inline constexpr uint32_t kLayoutSampleBytes = 64 * 1024;

// Turns a descriptor decoded in the system's reading into the standard
// reading of the same 32 bytes (offset untouched).
void ReadAsStandard(FieldDesc* field);
// The reverse: a descriptor in the standard reading back in the system's.
void ReadAsSystem(FieldDesc* field);
// The 32 bytes of a descriptor in the table's layout; the offset written is
// the field's offset in the record.
void EncodeFieldImage(const DbfTable& table, const FieldDesc& field, uint8_t bytes[kDescriptorSize]);

// Decides the layout of a table whose header and descriptors (decoded in the
// system's reading, offsets from 1) are read; the file is open. On success
// sets table.layout, gives the fields their offsets in that reading, stores
// the sum of the field lengths in *fieldBytes and answers 0; otherwise
// answers kOpenNoLayout (no reading fits), kOpenBadTable (the sample could
// not be read) or kOpenNoMemory.
int SettleLayout(DbfTable& table, uint8_t choice, uint32_t* fieldBytes);
// Reads an open table's descriptors again in the layout choice forces (the
// record buffer stays valid: the record length is the same), with the flag
// bits and the fields' forms of that layout; answers 0, or kOpenBadTable when
// that reading does not fit (the table is then unchanged).
int RelayTable(DbfTable& table, uint8_t choice);
// True for a dBase 7 table: version 4 in the low three bits and a run of
// 48-byte descriptors from offset 68 whose lengths explain the record length.
bool IsDbase7Table(const DbfTable& table);

// True for the Visual FoxPro versions (0x30-0x32), whose B fields are doubles.
bool IsVisualFoxPro(uint8_t version);
// The code page the header's mark (byte 29) names: 0 for no mark or one not
// known; ansiCodePage for 0x57 (the system's own ANSI page).
int MarkedCodePage(const DbfHeader& header, int ansiCodePage);
