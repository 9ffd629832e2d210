// The code page the open table's text is in, as the browse screen reads it:
// the OEM code page while the text is shown as stored, the ANSI code page
// with the Windows conversion, a code table's own page, or UTF-8 in the
// UTF-8 view. The CSV export writes and the CSV import reads UTF-8 through
// it, the sort's alphabet orders its letters, and the table information
// names it.
#pragma once

#include <cstdint>

#include "shell/browser.h"

struct TableCharset {
  char name[32];       // "CP866", the host table's name, or "UTF-8"
  uint32_t chars[256]; // the character of each byte, kPlatNoChar for none
  bool utf8;           // the text is UTF-8 itself: chars hold only ASCII
};

// Never fails: a code page the system does not know keeps ASCII and leaves
// every other byte without a character.
void TableCharsetOf(const Browser& b, TableCharset& out);
