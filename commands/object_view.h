// F3 and F4 on a column of binary objects (G, P, and dBase's B): the object
// of the record under the cursor, in the host's viewer.
#pragma once

#include "shell/browser.h"

void ViewObject(Browser& b);
