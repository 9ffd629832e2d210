// One line of editable text as the dialog's edit items keep it: the text,
// the cursor, the scroll offset, an optional input mask, and the
// "unchanged" state in which the first typed character replaces the text.
// Keys an edit line does not know are left to the dialog (answer false).
#pragma once

#include <string>
#include <string_view>

struct EditLine {
  std::string text;
  std::string mask;  // empty: no mask; else one position a character
  int maxLength = 511;
  int cursor = 0;
  int scroll = 0;
  bool unchanged = true;
  bool overtype = false;
};

// A mask position's letter: '9' and 'N' a digit or blank, '0' also '-',
// 'A' a letter, 'a' a letter or blank, 'H' a hex digit, 'h' also blank,
// 'X' any character; every other mask character is a literal.
bool MaskIsEditable(char m);
bool MaskAccepts(char m, unsigned char c);

void EditInit(EditLine* e, std::string_view text, const char* mask, int maxLength);
void EditSetText(EditLine* e, std::string_view text);
// Applies a key; false when the key is no editing key. *changed tells
// whether the text changed.
bool EditKey(EditLine* e, int key, bool* changed);
// Puts the cursor under a click at offset cells from the field's left edge.
void EditClick(EditLine* e, int offset);
// Keeps the cursor inside a field of width cells.
void EditScroll(EditLine* e, int width);
