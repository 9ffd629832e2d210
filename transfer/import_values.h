// How the import carries one field's value from the source table into the
// open table. A pair of fields of the same form (same type, length and
// decimals, and the same stored form in both tables' layouts) is copied byte
// for byte. A pair whose forms differ (the other layout's C without count
// bytes, ASCII against binary N of length 8, B time against B double, other
// lengths or decimals) is copied as text: the source's text is stored with
// SetFieldText and read back, and a value the open table cannot hold exactly
// (refused, cut, another number) is a refusal. Memo fields always go through
// their texts (import.cpp).
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

enum ImportCopy : uint8_t {
  kCopyNone = 0,   // the field stays empty
  kCopyBytes = 1,  // the stored bytes
  kCopyText = 2,   // the value as text
  kCopyMemo = 3,   // the memo text through the memo files
};

// How field f of the open table takes the value of source field g, whose
// names and type letters are equal; kCopyNone when the pair carries no
// value (G and P point into another file; the null flags are per table).
ImportCopy PairCopy(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g);

// Stores the value of source's current field into table's current field as
// text. Answers true when the field now holds exactly that value; false when
// the open table refused it or holds another value: the field is then
// cleared. text (kFieldTextSize bytes) gets the source's text either way.
bool CopyValueAsText(DbfTable& table, const DbfTable& source, char* text);
// The same for a text of the caller's (a terminated kFieldTextSize buffer,
// changed): the blanks at its end (and at its start for a number) dropped,
// stored, read back; false (the field cleared) unless the field holds
// exactly that value.
bool StoreTextExactly(DbfTable& table, char* text);
