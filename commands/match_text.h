// The text a search matches in the current field of the buffered record:
// exactly what FieldEditText gives, read in place where the stored bytes are
// the text (counted and padded text, ASCII N and F, and every form shown as
// stored, in either layout), so that a search over many records copies
// nothing. Formatted values (binary integers, the system's B time and M
// reference) and the "TOO LONG TO EDIT!" placeholder are written into the
// caller's buffer, and so are the texts made from the bytes in another way
// (Y, a standard B double, T of length 8, V and Q with a length byte, a
// standard memo's block number). A search also learns here which bytes a
// formatted value's text can hold, so that a key that needs any other cannot
// match it.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

struct MatchText {
  const uint8_t* bytes;
  int length;
  bool zeroIsBlank;  // a 0x00 byte of the span reads as a blank
};

// buffer: kFieldTextSize bytes, used only for formatted values and the
// placeholder. A D or T field is matched as the grid shows it (through the
// table's view mask, date_fields.h).
MatchText FieldMatchText(const DbfTable& table, char* buffer);
// The text a replace run matches in and builds its replacement on
// (kFieldTextSize buffer): the edit text, or a D or T value as the grid shows
// it; the placeholder for a text of 512 characters or more. Answers its
// length.
uint32_t ReplacedText(const DbfTable& table, char* buffer);

// The bytes the edit text of a field of this system's binary form can hold,
// or null when it can hold any byte (text shown as stored).
const char* FormattedAlphabet(FieldForm form);
// The two forms a B value's text takes: a local time, '0' standing for any
// digit, or the text of an invalid time.
inline constexpr const char* kTimeShape = "0000-00-00 00:00:00";
inline constexpr const char* kInvalidTimeText = "#INVALID TIME#";
