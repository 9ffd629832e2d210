// Code tables: DOS mode (table text shown as stored) and table code page mode
// (table text converted from the Windows code page or a host code table for
// display, typed text converted back), the F8 switch and the Shift+F8 menu.
// A host table that cannot be read falls back to the Windows conversion.
#pragma once

#include "shell/browser.h"

// Host code table index (0-based) into set; false when the host has none.
bool ReadHostTable(int index, CharTableSet* set);
// Table text to the screen's OEM code page; in place when destination is null.
void ToDisplay(const Browser& b, char* text, char* destination);
// Screen text to the table's code page; in place when destination is null.
void FromDisplay(const Browser& b, char* text, char* destination);
// Chooses host table n (1-based; 0 = Windows). Nonzero only when n is the one
// in use and the table code page is shown (nothing changes then).
int SelectCodeTable(Browser& b, int n);
void ToggleCodePage(Browser& b);
// 0 when a choice was applied (and drawn), 1 otherwise.
int CodeTableMenu(Browser& b);
