// Shift+F2: the table header's version, date and flags in a dialog, written
// back when confirmed.
#pragma once

#include "shell/browser.h"

void EditHeader(Browser& b);
