// The condition search (Alt+F7): up to two typed conditions on fields,
// combined by AND, OR, XOR or NXO; the next record that meets them.
#pragma once

#include <cstdint>

#include "shell/answers.h"
#include "shell/browser.h"

SearchAnswer ConditionDialog(Browser& b);
// The next record after the cursor that meets the conditions (only marked
// ones in the marked-only view), left in the record buffer; 0 when none does.
uint32_t NextConditionMatch(Browser& b);
