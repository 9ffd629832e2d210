// Sort keys of a sorted export in a form memcmp orders: each key field of the
// buffered record becomes a fixed-width slot of bytes whose unsigned byte
// order is the field's value order, inverted for a descending key, and an
// entry (every slot, then the record number big-endian) orders records key
// by key with equal keys in record-number order in either direction.
//
// Value orders, by the field's stored form: a B double as doubles in a total
// order (NaN after every number and equal to any other NaN, -0 equal to +0);
// I, Y and the system's N of length 8 as signed 64-bit integers; ASCII N
// and F as the number a terminated copy of their bytes reads as, scaled by
// the decimals (saturating at the 64-bit limits); T of length 8 by its day
// word, then its milliseconds word, both unsigned; the system's C by its
// characters in use blank-padded to the field, the count bytes deciding only
// between equal characters; every other form (a standard table's C among
// them) by its stored bytes. The bytes of text keys (C, V, Q) may go through
// a table of ranks first (an alphabet's order, letter case ignored:
// collation.h). Only the first 255 bytes of a longer field take part.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

inline constexpr uint32_t kKeyBytesMax = 255;

// Bytes of the slot of a key field.
uint32_t KeySlotWidth(const FieldDesc& field);
// Writes the slot of field's value in the buffered record to out
// (KeySlotWidth bytes); ranks (256, or null for the bytes themselves) order
// the characters of C and V fields.
void PutKeySlot(const DbfTable& table, const FieldDesc& field, bool descending, const uint8_t* ranks, uint8_t* out);
// The scaled number of N and F text (first `length` bytes of text), as the
// key reads it: blanks, one sign and a point before the digits, digits past
// the decimals ignored, saturating instead of wrapping.
int64_t KeyNumber(const uint8_t* text, uint32_t length, uint8_t decimals);
