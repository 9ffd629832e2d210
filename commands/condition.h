// The condition search (Alt+F7): up to two typed conditions on fields,
// combined by AND, OR, XOR or NXO; each value converted once for its field's
// type; the test of the buffered record (the search job finds the records
// that meet them).
// Conditions never filter the grid: they move the window or change marks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

// "title operator value" of condition which (0 or 1): the column title of its
// field, the operator text and the value as typed.
inline constexpr size_t kConditionLineSize = 300;
const char* ConditionLine(const Browser& b, int which, char* out);

// With no listable column (every shown column without a text value) it
// reports error 6 and answers cancelled. A value its field cannot compare
// with is said and the dialog comes back with what was typed.
SearchAnswer ConditionDialog(Browser& b);

// conditionText which converted for the type of its field into
// conditionValue which, with the date masks in force.
void ConvertConditionValue(Browser& b, int which);
// Whether text is a value of the field for the operator: kStoreDone, or why
// not (typed_values.h: not a number, more decimals than the field has, not a
// valid date or time). The null operators take any text.
int ConditionValueCheck(Browser& b, int fieldIndex, int op, const char* text);
// True when the record in the table's buffer meets the conditions; "=" and
// "<>" on text match the value as a pattern with these wildcards.
bool EvaluateConditions(DbfTable& table, const ConditionArea& conditions, char anyChar, char anyRun);
