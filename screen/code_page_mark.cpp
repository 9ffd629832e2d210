// Applying the code page a table names at opening, and the check before the
// UTF-8 view is chosen by hand; F8 and Shift+F8 change the view afterwards as
// always.
#include "screen/code_page_mark.h"

#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "engine/table_code_page.h"
#include "screen/code_tables.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr uint32_t kSampleBytes = 1u << 20;

// True when the platform has tables for a single-byte page.
bool PlatformKnows(int page) {
  char name[24];
  PlatCharsetName(page, name, sizeof name);
  uint32_t table[256];
  return PlatCharsetToUnicode(name, table);
}

// True when text[0, n) is UTF-8 throughout.
bool IsUtf8(const char* text, size_t n) {
  for (size_t i = 0; i < n;) {
    const int length = PlatUtf8Length(text + i, n - i);
    if (length == 0) return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

int CodePageOfTableName(const char* name, size_t size) {
  return PlatCodePageOfName(name, strnlen(name, size), 0, 0);
}

int HostTableOfCodePage(int page) {
  CharTableSet set;
  for (int i = 0; ReadHostTable(i, &set); ++i)
    if (CodePageOfTableName(set.TableName, sizeof set.TableName) == page) return i + 1;
  return 0;
}

void ApplyCodePageMark(Browser& b) {
  // The mark is read in the standard layout only: this system's own tables
  // keep other bytes there.
  DbfHeader header = b.table.header;
  if (b.table.layout != kLayoutStandard) header.reservedEnd[0] = 0;
  const NamedCodePage named = FindTableCodePage(b.fileName, header, PlatOemCodePage(), PlatAnsiCodePage());
  b.tableCodePage = named.page;
  b.tableCodePageFile = named.fromFile ? 1 : 0;
  const int page = named.page;
  if (page == 0) return;
  if (page == kPlatUtf8CodePage) {
    SelectCodeTable(b, kCodeTableUtf8);
  } else if (page == PlatOemCodePage()) {
    b.flags &= ~TableCodePage;
    return;
  } else if (page == PlatAnsiCodePage()) {
    SelectCodeTable(b, 0);
  } else if (const int table = HostTableOfCodePage(page)) {
    SelectCodeTable(b, table);
  } else if (PlatformKnows(page)) {
    SelectCodeTable(b, -page);
  } else {
    return;
  }
  b.flags |= TableCodePage;
}

bool TableTextIsUtf8(Browser& b) {
  DbfTable& t = b.table;
  const uint32_t length = t.header.recordLength ? t.header.recordLength : 1;
  uint32_t records = kSampleBytes / length;
  if (records == 0) records = 1;
  if (records > RecordCount(b)) records = RecordCount(b);
  FieldDesc* const kept = t.currentField;
  for (uint32_t n = 1; n <= records; ++n) {
    if (ReadRecord(t, n) != kRecordOk) break;
    for (FieldDesc* f = t.firstField; f; f = f->next) {
      t.currentField = f;
      if (!IsTextField(t)) continue;
      char text[kFieldTextSize];
      const uint32_t used = FieldText(t, text, false);
      if (IsUtf8(text, used)) continue;
      t.currentField = kept;
      char line[160];
      std::snprintf(line, sizeof line, Msg(MNotUtf8), static_cast<unsigned>(n), f->name);
      ReportTableLine(b, line);
      return false;
    }
  }
  t.currentField = kept;
  return true;
}
