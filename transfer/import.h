// Import (Shift+F9): records of another table appended to this one, field by
// field where the names match. Draws itself; kCommandChanged when records
// were appended and a repaint is due.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

CommandResult ImportRecords(Browser& b);
