// Applying the code page mark at opening; F8 and Shift+F8 change the view
// afterwards as always.
#include "screen/code_page_mark.h"

#include <cstring>

#include "engine/table_layout.h"
#include "screen/code_tables.h"

namespace {

// The number formed by the last run of digits in name, or 0.
int TrailingNumber(const char* name, size_t size) {
  const size_t length = strnlen(name, size);
  size_t end = length;
  while (end > 0 && (name[end - 1] < '0' || name[end - 1] > '9')) --end;
  size_t start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9' && end - start < 6) --start;
  int value = 0;
  for (size_t i = start; i < end; ++i) value = value * 10 + (name[i] - '0');
  return value;
}

}  // namespace

int HostTableOfCodePage(int page) {
  CharTableSet set;
  for (int i = 0; ReadHostTable(i, &set); ++i)
    if (TrailingNumber(set.TableName, sizeof set.TableName) == page) return i + 1;
  return 0;
}

void ApplyCodePageMark(Browser& b) {
  if (b.table.layout != kLayoutStandard) return;
  const int page = MarkedCodePage(b.table.header, PlatAnsiCodePage());
  if (page == 0) return;
  if (page == PlatOemCodePage()) {
    b.flags &= ~TableCodePage;
    return;
  }
  const int table = page == PlatAnsiCodePage() ? 0 : HostTableOfCodePage(page);
  if (table == 0 && page != PlatAnsiCodePage()) return;
  SelectCodeTable(b, table);
  b.flags |= TableCodePage;
}
