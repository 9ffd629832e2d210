// Ctrl+C and Ctrl+Ins: the current field's text to the clipboard.
#pragma once

#include "shell/browser.h"

void CopyFieldToClipboard(Browser& b);
