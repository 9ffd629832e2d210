// How the import carries one field's value from the source table into the
// open table. A pair of fields of the same stored form, length and decimals
// is copied byte for byte (an ASCII number only within one layout). A pair
// whose forms differ (the other layout's C without count bytes, ASCII
// against binary N of length 8, B time against B double, other lengths or
// decimals) is copied as text: the source's text is stored with
// SetFieldText and read back, and a value the open table cannot hold exactly
// (refused, cut, another number) is a refusal. Text fields of tables whose
// code pages differ go as text too, recoded. Memo fields always go through
// their texts (import_job.cpp); objects (G, P, a dBase B) carry nothing.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/text_recode.h"

enum ImportCopy : uint8_t {
  kCopyNone = 0,   // the field stays empty
  kCopyBytes = 1,  // the stored bytes
  kCopyText = 2,   // the value as text
  kCopyMemo = 3,   // the memo text through the memo files
};

// How field f of the open table takes the value of source field g, whose
// names and type letters are equal; kCopyNone when the pair carries no
// value (objects point into another file or hold no text; the null flags
// are per table).
ImportCopy PairCopy(const DbfTable& table, const FieldDesc& f, const DbfTable& source, const FieldDesc& g);

// Stores the value of source's current field into table's current field as
// text, a text field's text recoded into the open table's code page when
// recode is active. Answers true when the field now holds exactly that
// value; false when the open table refused it, holds another value, or its
// page lacks a character of it: the field is then cleared. text
// (kFieldTextSize bytes) gets the source's text either way.
bool CopyValueAsText(DbfTable& table, const DbfTable& source, const TextRecode& recode, char* text);
// The same for a text of the caller's, already in the open table's code page
// (a terminated kFieldTextSize buffer, changed): the blanks at its end (and
// at its start for a number) dropped, stored, read back; false (the field
// cleared) unless the field holds exactly that value.
bool StoreTextExactly(DbfTable& table, char* text);
