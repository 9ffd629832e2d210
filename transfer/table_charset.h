// The code page the open table's text is in, as the browse screen reads it:
// the OEM code page while the text is shown as stored, the ANSI code page
// with the Windows conversion, or a chosen host code table's own. The CSV
// export writes and the CSV import reads UTF-8 through it, the sort's
// alphabet orders its letters, and the table information names it.
#pragma once

#include <cstdint>

#include "shell/browser.h"

struct TableCharset {
  char name[32];       // "CP866", or the host table's name
  uint32_t chars[256]; // the character of each byte, kPlatNoChar for none
};

// Never fails: a code page the system does not know keeps ASCII and leaves
// every other byte without a character.
void TableCharsetOf(const Browser& b, TableCharset& out);
