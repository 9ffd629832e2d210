// Memo texts in the host's editor (F3/F4 on a memo column): the memo is copied
// to a temporary file, edited or viewed, and a saved text is written back.
#pragma once

#include "shell/browser.h"

void EditMemo(Browser& b);
