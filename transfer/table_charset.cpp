// The table's code page from the Browser's view of it.
#include "transfer/table_charset.h"

#include <cstdio>

#include "screen/code_tables.h"

namespace {

void PageChars(int page, TableCharset& out) {
  out.utf8 = false;
  std::snprintf(out.name, sizeof out.name, "CP%d", page);
  if (PlatCharsetToUnicode(out.name, out.chars)) return;
  for (uint32_t c = 0; c < 256; ++c) out.chars[c] = c < 0x80 ? c : kPlatNoChar;
}

}  // namespace

void TableCharsetOf(const Browser& b, TableCharset& out) {
  if (Utf8View(b)) {
    // Bytes from 0x80 on are parts of characters, none of its own.
    out.utf8 = true;
    std::snprintf(out.name, sizeof out.name, "UTF-8");
    for (uint32_t c = 0; c < 256; ++c) out.chars[c] = c < 0x80 ? c : kPlatNoChar;
    return;
  }
  if (!(b.flags & TableCodePage)) return PageChars(PlatOemCodePage(), out);
  if (b.charTable == nullptr) return PageChars(PlatAnsiCodePage(), out);
  // A host table: its own charset when the system knows its name, else its
  // bytes through the table to the OEM code page.
  out.utf8 = false;
  std::snprintf(out.name, sizeof out.name, "%.31s", b.charTable->TableName);
  if (PlatCharsetToUnicode(out.name, out.chars)) return;
  TableCharset oem;
  PageChars(PlatOemCodePage(), oem);
  for (uint32_t c = 0; c < 256; ++c) out.chars[c] = oem.chars[b.charTable->DecodeTable[c]];
}
