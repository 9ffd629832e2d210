// Code tables: DOS mode (table text shown as stored) and table code page mode
// (table text converted for display from the Windows code page, a host code
// table, a code page the table names that the host has no table for, or
// UTF-8; typed text converted back), one character at a time where an edit
// needs to know what the screen could not show, the F8 switch and the
// Shift+F8 menu. A host table that cannot be read falls back to the Windows
// conversion.
#pragma once

#include <cstddef>

#include "shell/browser.h"

// codeTableNumber of the UTF-8 view; other negative numbers are code pages
// converted by the platform's tables (-866: CP866).
inline constexpr int kCodeTableUtf8 = -kPlatUtf8CodePage;

// Host code table index (0-based) into set; false when the host has none.
bool ReadHostTable(int index, CharTableSet* set);
// True when table text is read as UTF-8 (in table code page mode).
bool Utf8View(const Browser& b);
// The code page table text is read in now: the OEM page as stored, the ANSI
// page, the page of the code table in use (0 when its name gives none), or
// kPlatUtf8CodePage.
int ViewCodePage(const Browser& b);

// A code page as the screen names it: "866", "1251", "UTF-8", "KOI8-R".
void CodePageName(int page, char* out, size_t size);

// Table text to the screen's OEM code page, in place (it never grows); a
// character the screen lacks shows as '?'.
void ToDisplay(const Browser& b, char* text);
// The same for text[0, length), which may hold NUL bytes; answers the new
// length (shorter in the UTF-8 view) and keeps the text terminated there.
size_t ToDisplay(const Browser& b, char* text, size_t length);
// Typed screen text to the table's code page, in place in a buffer of
// capacity bytes (UTF-8 may grow: the text is cut before the character that
// no longer fits). Answers the number of characters the table's page lacks;
// each is stored as '?'. In DOS mode nothing changes.
int FromDisplay(const Browser& b, char* text, size_t capacity);

// One character of table text (text not empty) as the screen shows it.
struct ShownChar {
  uint8_t length;  // bytes of the character in the table text (1 to 4)
  char shown;      // its screen byte ('?' for one the screen lacks)
  bool showable;   // the screen byte converts back to exactly these bytes
};
ShownChar ShowTableChar(const Browser& b, const char* text);
// A typed screen byte in the table's code page: writes its bytes (at most 4)
// and answers their number, 0 when the page has no such character.
int StoreScreenChar(const Browser& b, char typed, char out[4]);

// The upper-casing of table text for a search that ignores case, in the
// code page the text is read in: the identity when case-sensitive; the code
// table's UpperTable; the ANSI page's capitals; ASCII letters alone in
// UTF-8; the host's LStrupr for text shown as stored.
void BuildUpperFold(const Browser& b, uint8_t fold[256]);

// Chooses conversion n: a host table (1-based), 0 the Windows code page, a
// negative code page number that page through the platform's tables
// (kCodeTableUtf8: UTF-8). Nonzero only when n is the one in use and the
// table code page is shown (nothing changes then). A table that cannot be
// had falls back to the Windows code page.
int SelectCodeTable(Browser& b, int n);
void ToggleCodePage(Browser& b);
// 0 when a choice was applied (and drawn), 1 otherwise.
int CodeTableMenu(Browser& b);
