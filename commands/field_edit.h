// Editing values: one field in place over its cell (Enter), setting it to
// null (Ctrl+Del), and a whole record in the paged record editor (F4), saved
// in place or appended. Both answer kCommandChanged when the file was written.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"

enum InPlaceMode : int { kEditInPlace = 0, kSetNull = 1 };

CommandResult EditFieldInPlace(Browser& b, InPlaceMode mode);
CommandResult EditRecord(Browser& b);
