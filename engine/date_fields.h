// D and T fields as the editors show them: the stored form (yyyymmdd, the 14
// digits yyyymmddhhmise, or the 8-byte Julian day and milliseconds) rendered
// through a compiled mask such as the "D_fmt" or "T_fmt" one, and an edited
// line read back through the same mask into the stored form. A line whose
// number places are not all digits, that names no calendar date, or that
// holds a day, month or four-digit year of zeros is refused and the field
// keeps its value; a line without any digit clears it.
#pragma once

#include <cstdint>

#include "engine/date_text.h"
#include "engine/dbf_table.h"
#include "engine/field_forms.h"

// True for the current field's date forms (D, T).
bool IsDateField(const DbfTable& table);
// The date-time the current D or T field holds; false (st all 0) when it is
// empty or its stored form is not a date.
bool FieldDateTime(const DbfTable& table, DateTimeParts* st);
// The current field through the mask into out (kMaskTextSize): blanks in
// the number places when FieldDateTime gives nothing.
char* DateFieldLine(const DbfTable& table, const uint8_t* mask, char* out);

// The field's text as the grid shows it (kFieldTextSize buffer): a D or T
// value through the table's view masks (dateMask, dateTimeMask, when set),
// nothing for an empty one, the stored text for bytes that name no date;
// "Null" for a null field when checkNull is set; every other form its
// FieldText. Answers the length.
uint32_t FieldViewText(const DbfTable& table, char* out, bool checkNull);
// The cells the grid gives that text: a D or T field as wide as its view
// mask renders (or its stored text, when wider); else FieldDisplayWidth.
uint16_t FieldViewWidth(const DbfTable& table);
// The view mask of the current D or T field (null when none is set).
inline const uint8_t* ViewMask(const DbfTable& table) {
  const FieldDesc* f = table.currentField;
  if (f == nullptr || !IsDateForm(f->form)) return nullptr;
  return f->form == kFormDate ? table.dateMask : table.dateTimeMask;
}

enum DateLineCode : int {
  kDateLineStored = 0,   // the line's date-time is now the field's value
  kDateLineCleared = 1,  // a line without digits: the field is empty now
  kDateLineInvalid = 2,  // refused: the field is unchanged
};
// Reads line through the mask and stores it into the current D or T field
// (the null bit cleared as every stored text clears it).
int StoreDateFieldLine(DbfTable& table, const char* line, const uint8_t* mask);
