// The value of the current field of the buffered record as text and back, and
// as a number for the totals, each in the field's form (field_forms.h). Every
// operation acts on table.currentField inside table.recordBuffer and does
// nothing (answers 0) when there is no current field. Reading never fails:
// out-of-range times show "#INVALID TIME#", and binary values never reach
// beyond the field's own bytes, whatever length the descriptor gives; a
// store either takes the typed value or refuses it with a reason.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/typed_values.h"
#include "engine/wide_integer.h"

// FieldText writes at most 1032 characters and a terminator; FieldEditText at
// most 511 and a terminator; FieldTypeText at most 32 and a terminator.
inline constexpr uint32_t kFieldTextSize = 1033;
inline constexpr uint32_t kEditTextSize = 512;
inline constexpr uint32_t kTypeTextSize = 33;

// "%c%4u.%u  %s": letter, length, decimals, type name; " Null" when nullable.
char* FieldTypeText(const DbfTable& table, char* out);
// The name of a type letter ("Character", …, "Unknown").
const char* TypeName(uint8_t letter);
// True for the letters TypeName names (not "Unknown").
bool IsKnownType(uint8_t letter);
// True for the text forms (C, V and Q: text that code-page conversion applies to).
bool IsTextField(const DbfTable& table);
// Width on screen: the system's C length-2, I 11, M 10 (either layout), B and
// N of length 8 of the system 19, Y 21, a Visual FoxPro double 24, T of
// length 8 14, else the length; at least 4 for a field with a null bit.
uint16_t FieldDisplayWidth(const DbfTable& table);
// True when the field has a null bit and it is set.
bool IsFieldNull(const DbfTable& table);

// The field's text (kFieldTextSize buffer); "Null" when checkNull is set and
// the field is null. Answers the length written. A blank date stored as
// zeros ("00000000", "       0") is blank; a G or P field that refers to
// its object shows the type's name ("General", "Picture"), else nothing.
uint32_t FieldText(const DbfTable& table, char* out, bool checkNull);
// The text for editing (kEditTextSize buffer): trimmed as the type wants, or
// "TOO LONG TO EDIT!" for a text of 512 characters or more.
uint32_t FieldEditText(const DbfTable& table, char* out);
// Stores typed text into the field (clears its null bit first), in the
// forms of the table's layout, or refuses it with the reason and leaves the
// field as it was (typed_values.h): a number that is none, too large or with
// more decimals than the field has, a date or time that is none, a logical
// value other than T, F, Y, N and ?. Numbers in ASCII are stored right-aligned
// with all the field's decimals, in either layout. A G or P field is only
// cleared, by a blank text; other text leaves it as it is.
int SetFieldText(DbfTable& table, const char* text);
// Fills the field with its fill byte (C: count 0; V/Q: length byte 0, bit set).
void ClearField(DbfTable& table);
// Makes the record buffer a new, blank record: the live flag, every field in
// its blank form (ClearField, the layout's forms), no null bit set, blanks
// past the last field. currentField is left null.
void BlankRecord(DbfTable& table);
// True when every byte equals the fill byte (also without a field or length 0).
bool IsFieldBlank(const DbfTable& table);
// Copies text into the field's first bytes (no padding); sets or clears the
// length bit of V and Q fields.
void StoreText(DbfTable& table, const char* text);
// The byte an empty field is made of, in its form.
uint8_t FieldFillByte(const FieldDesc& field);

// ASCII number text (N and F but the system's N of length 8) read as an
// integer in units of 10^-decimals (0 for others);
// INT64_MIN or INT64_MAX when the value does not fit.
int64_t FieldScaledNumber(const DbfTable& table);
// The same, answering false when the value does not fit in 64 signed bits
// (*value then holds it wrapped, as FieldScaledNumber gives it).
bool FieldScaledNumberChecked(const DbfTable& table, int64_t* value);
// ASCII number text read as a double (0.0 for others).
double FieldRealNumber(const DbfTable& table);
// The double a B field stores, read from the field's own bytes as its text
// reads it (zeros past a descriptor shorter than 8 bytes).
double FieldStoredDouble(const DbfTable& table);

// A column total: an integer or a double, as TotalIsReal says for the field.
union FieldTotal {
  int64_t integer;
  double real;
};
// True when the field's total is kept as a double (the double forms of B;
// ASCII numbers of length 21+).
bool TotalIsReal(const FieldDesc& field);
// Adds the field's value to total (I, Y, the doubles of B, F, N; others leave
// it unchanged). The system's N of length 8 adds its stored 64-bit integer. Answers false when an
// integer value or the integer sum leaves 64 signed bits: the total is then
// no longer meaningful and must be shown as an overflow.
bool AddFieldToTotal(const DbfTable& table, FieldTotal* total);

// The current field's value as the column totals take it: in 128 bits as a
// count of 10^-decimals units (I, Y with 4 decimals, the system's binary N
// with none, N and F below 21 characters with their own), or as a double (B
// holding a number, N and F of 21 characters or more). kNumberNone for a
// null field, a blank or a value that is no number (an overflow of '*', a
// comma), a B
// date-time and every other form; kNumberBeyond for digits beyond 128 bits.
struct FieldNumber {
  bool real = false;
  WideInt units;
  double value = 0;
  uint8_t decimals = 0;
};
enum FieldNumberCode : int { kNumberNone = 0, kNumberRead = 1, kNumberBeyond = 2 };
int ReadFieldNumber(const DbfTable& table, FieldNumber* number);

// The block number of a reference field (M; G, P and B of a standard table
// that are references): in the system's layout 64-bit when the length is
// above 7, else 32-bit sign-extended; in the standard layout as
// standard_forms.h says. Another field reads as an M field of its length.
int64_t MemoBlockNumber(const DbfTable& table);
// Stores a block number into the current M field in the form MemoBlockNumber
// reads (the memo writer uses it).
void SetMemoBlockNumber(DbfTable& table, int64_t block);
// True when the current field can hold block: SetMemoBlockNumber would store
// it so that MemoBlockNumber reads it back (a field of a damaged descriptor,
// one or two bytes long, holds only small numbers). The record is unchanged.
bool FieldHoldsBlockNumber(DbfTable& table, int64_t block);
