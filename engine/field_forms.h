// The stored form of each field: how its bytes hold the value. It follows
// from the table's layout, its version byte and the descriptor's type letter
// and length, and it is decided once for every field of a list the engine
// builds or reads again (OpenTable, RelayTable, CreateTable and the fields
// given to it, and the header editor after it changed the version byte) and
// kept in FieldDesc::form. The value, date and memo operations switch on it;
// no code asks the letter, the length and the layout again for the same
// answer.
#pragma once

#include <cstdint>

struct FieldDesc;
struct DbfTable;

enum FieldForm : uint8_t {
  kFormUnknown = 0,   // a letter this system does not know: bytes shown as stored, text stored as typed
  kFormCountedText,   // C of the system's layout: u16 big-endian count of characters, then the characters
  kFormPaddedText,    // C of the standard layout: characters padded with blanks
  kFormVarText,       // V, Q: text; with its length bit set the last byte counts the bytes in use
  kFormPlainText,     // '#': text shown and stored as it is
  kFormNumberText,    // N (but the system's N of length 8), F: an ASCII number
  kFormInt32,         // I: signed 32-bit little-endian
  kFormInt64,         // N of length 8 in the system's layout: signed 64-bit little-endian
  kFormCurrency,      // Y: signed 64-bit little-endian count of 1/10000 units
  kFormDouble,        // B of a standard Visual FoxPro table: an IEEE double number
  kFormDoubleTime,    // B of the system's layout: an IEEE double of seconds since 1970 UTC
  kFormDate,          // D: the digits yyyymmdd
  kFormJulianTime,    // T of length 8: u32 Julian day number, u32 milliseconds since midnight
  kFormDigitsTime,    // T of other lengths: the digits yyyymmddhhmise
  kFormLogical,       // L: one letter
  kFormMemoBinary,    // M of the system's layout: block number, signed 64-bit when the length is above 7, else 32-bit
  kFormMemoDigits,    // M of the standard layout, any length but 4: block number as ASCII digits, blanks for none
  kFormMemoU32,       // M of the standard layout, length 4: block number as u32 little-endian
  kFormObjectDigits,  // G, P and B outside Visual FoxPro, standard layout, any length but 4: block of a
                      // binary object as ASCII digits (shown and stored as the bytes are)
  kFormObjectU32,     // the same of length 4: the block as u32 little-endian
  kFormBlob,          // G of the system's layout: opaque bytes, zeros when empty
  kFormBlankBlob,     // P of the system's layout: opaque bytes, blanks when empty
  kFormNullFlags,     // '0': the system's flag bytes (_NullFlags is one)
};

// The form of field in a table of that layout (kLayoutSystem or
// kLayoutStandard) and version byte.
FieldForm DecideFieldForm(uint8_t layout, uint8_t version, const FieldDesc& field);
// Decides the form of every field of the table's list from its layout and
// version byte.
void ClassifyFields(DbfTable& table);

// Text that code-page conversion applies to (C in either layout, V, Q).
inline bool IsTextForm(FieldForm form) {
  return form == kFormCountedText || form == kFormPaddedText || form == kFormVarText;
}
// A reference to a text memo (M in either layout).
inline bool IsMemoForm(FieldForm form) {
  return form == kFormMemoBinary || form == kFormMemoDigits || form == kFormMemoU32;
}
// A block number of the memo file: a text memo or a binary object.
inline bool IsReferenceForm(FieldForm form) {
  return IsMemoForm(form) || form == kFormObjectDigits || form == kFormObjectU32;
}
// A number: shown right-aligned, summed by the totals, written as a number
// (N, F, I, Y, and B holding a double: a number, or the system's date-time
// in seconds).
inline bool IsNumberForm(FieldForm form) {
  return form == kFormNumberText || form == kFormInt32 || form == kFormInt64 || form == kFormCurrency ||
         form == kFormDouble || form == kFormDoubleTime;
}
// A binary object: G and P in either layout, and B outside Visual FoxPro (a
// block of the memo file, or opaque bytes in the record).
inline bool IsObjectForm(FieldForm form) {
  return form == kFormObjectDigits || form == kFormObjectU32 || form == kFormBlob || form == kFormBlankBlob;
}
// A value that has a text to edit and compare: every form but the binary
// objects and the null flags.
inline bool HasTextValue(FieldForm form) { return !IsObjectForm(form) && form != kFormNullFlags; }
// A date or a date-time (D, T).
inline bool IsDateForm(FieldForm form) {
  return form == kFormDate || form == kFormJulianTime || form == kFormDigitsTime;
}
