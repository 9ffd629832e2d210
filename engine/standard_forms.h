// The value forms of the standard layout where they differ from this
// system's own: C is text padded with blanks (no count bytes); N and F of
// every length, N of length 8 too, are ASCII numbers right-aligned, blank
// when empty; M, G and P of length 10 hold the block number as ASCII digits
// right-aligned (blanks, leading blanks or leading zeros all read alike;
// blanks or 0 mean no memo), of length 4 a u32; B of a Visual FoxPro table
// is an IEEE double number, elsewhere a block reference kept as stored. The
// other types read and store as in the system's layout.
//
// field_values.cpp routes here for a table whose layout is kLayoutStandard;
// nothing here is reached for a table in the system's layout. A number that
// does not fit its field's width or decimals is refused, never cut.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

// FieldDisplayWidth of a B double: the longest shortest round-trip text.
inline constexpr uint16_t kDoubleTextWidth = 24;

// True when the field's stored form in a standard table is not the system's
// (C, N, F, M, G, P, B). Asked for every field a grid shows: kept inline.
inline bool HasStandardForm(const FieldDesc& field) {
  switch (field.type) {
    case 'C': case 'N': case 'F': case 'M': case 'G': case 'P': case 'B': return true;
    default: return false;
  }
}
// FieldDisplayWidth without the null rule, for a field of a standard table
// with HasStandardForm (the other types are as wide as in the system's layout).
uint16_t StandardDisplayWidth(const DbfTable& table, const FieldDesc& field);
// The fill byte of a field of a standard table.
uint8_t StandardFillByte(const DbfTable& table, const FieldDesc& field);
// FieldText of a field with HasStandardForm but N and F, whose text is the
// system's number text (kFieldTextSize buffer).
uint32_t StandardFieldText(const DbfTable& table, char* out);
// SetFieldText of a field with HasStandardForm: the null bit cleared, an
// empty or blank text clears the field. Answers kStoreDone or kStoreRefused
// (the field is then unchanged but for its null bit).
int StandardSetFieldText(DbfTable& table, const char* text);
// The block number of an M field and storing one, in the standard forms.
int64_t StandardBlockNumber(const DbfTable& table);
void StandardSetBlockNumber(DbfTable& table, int64_t block);

// True when the current field is N or F and its bytes are not a number
// (an overflow written as '*', a comma, any other text): such a value is
// shown as stored and counts as no number in totals and conditions. Blanks
// are a number (the empty value, read as 0).
bool IsUnreadableNumber(const DbfTable& table);
// The shortest text that reads back as the same double ("nan", "inf" and
// "-inf" for those). Answers its length; out holds kDoubleTextWidth + 1.
uint32_t ShortestDoubleText(double value, char* out);
