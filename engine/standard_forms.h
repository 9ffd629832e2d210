// The value forms of the standard layout where they differ from this
// system's own (field_forms.h): C as text padded with blanks (no count
// bytes); N and F, N of length 8 too, as ASCII numbers right-aligned, blank
// when empty; block numbers of M, G and P (and of B outside Visual FoxPro)
// as ASCII digits right-aligned (blanks, leading blanks or leading zeros all
// read alike; blanks or 0 mean no memo), or a u32 in a field of length 4;
// B of a Visual FoxPro table as an IEEE double number.
//
// field_values.cpp calls these for fields of those forms (and the ASCII
// number store for both layouts). A number that does not fit its field's
// width or decimals is refused, never cut.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

// FieldDisplayWidth of a B double: the longest shortest round-trip text.
inline constexpr uint16_t kDoubleTextWidth = 24;

// FieldText of a kFormPaddedText field (kFieldTextSize buffer): NUL shown as
// a blank, trailing blanks dropped.
uint32_t PaddedFieldText(const DbfTable& table, char* out);
// The stores of SetFieldText into the current field, after its null bit is
// cleared and an empty text has cleared it; p is the text from its first
// character that is not a blank. The answer is kStoreDone, or the reason of
// a refusal (typed_values.h) with the field unchanged.
// A kFormNumberText field: the number right-aligned with all its decimals.
int StoreStandardNumber(DbfTable& table, const char* p);
// A block number typed as "#n" into a field of a standard reference form.
int StoreBlockText(DbfTable& table, const char* p);
// A kFormDouble field: the text read as a double.
int StoreDoubleText(DbfTable& table, const char* p);
// The whole text padded with blanks (C, and the standard forms kept as typed).
void StorePaddedText(DbfTable& table, const char* text);
// The block number of the current field read and stored in form, a standard
// reference form (kFormMemoDigits, kFormMemoU32, kFormObjectDigits,
// kFormObjectU32).
int64_t StandardBlockNumber(const DbfTable& table, FieldForm form);
void StandardSetBlockNumber(DbfTable& table, FieldForm form, int64_t block);

// True when the current field is an ASCII number (kFormNumberText) and its
// bytes are not a number (an overflow written as '*', a comma, any other
// text): such a value is shown as stored and counts as no number in totals
// and conditions. Blanks are a number (the empty value, read as 0).
bool IsUnreadableNumber(const DbfTable& table);
// The shortest text that reads back as the same double ("nan", "inf" and
// "-inf" for those). Answers its length; out holds kDoubleTextWidth + 1.
uint32_t ShortestDoubleText(double value, char* out);
