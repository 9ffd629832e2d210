// The table information dialog. It reads the header image (with the record
// count), the field list, the memo file's path, the code page the text is
// read in (and a standard table's code page mark) and the display state,
// and changes nothing.
#include "transfer/table_info.h"

#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/table_charset.h"

namespace {

constexpr int kItemList = 10;
constexpr int kItemAddRecord = 11;
// Rows of the facts above the list: the header's, the memo file, the
// layout, the record count and the code page.
constexpr int kFactRows = 10;
// The memo line is as wide as the lines above it: the label in 12 cells,
// then the name right-aligned in 20.
constexpr int kMemoLabelWidth = 12;
constexpr int kMemoNameWidth = 20;

void FillEntry(Browser& b, const FieldDesc& field, FarListItem& entry) {
  char name[sizeof field.name + 1] = {};
  std::memcpy(name, field.name, sizeof field.name);
  if (b.flags & TableCodePage) ToDisplay(b, name);
  char type[kTypeTextSize];
  b.table.currentField = const_cast<FieldDesc*>(&field);
  FieldTypeText(b.table, type);
  std::snprintf(entry.Text, sizeof entry.Text, "%-10s  %s", name, type);
}

// "Memo file        t.fpt": the name without its folder, or "none"; a name
// longer than its cells keeps its end (the extension), after "..".
void MemoLine(const DbfTable& t, char* line, size_t size) {
  const char* name = Msg(MInfoNoMemoFile);
  char shown[kPathMax];
  if (t.memoFile != kNoFile && t.memoPath != nullptr) {
    PlatShownName(t.memoPath, shown, sizeof shown);
    name = shown;
    for (const char* p = shown; *p != '\0'; ++p)
      if (*p == '/' || *p == '\\') name = p + 1;
  }
  size_t length = std::strlen(name);
  const char* cut = length > kMemoNameWidth ? ".." : "";
  if (length > kMemoNameWidth) name += length - (kMemoNameWidth - 2);
  std::snprintf(line, size, "%-*s%s%*s", kMemoLabelWidth, Msg(MInfoMemoFile), cut,
                kMemoNameWidth - static_cast<int>(std::strlen(cut)), name);
}

// "Code page   CP1251 (C9h)": the page the text is read in, and the mark a
// standard table's header carries.
void CodePageLine(const Browser& b, char* line, size_t size) {
  TableCharset charset;
  TableCharsetOf(b, charset);
  char value[48];
  const uint8_t mark = b.table.header.reservedEnd[0];
  if (b.table.layout == kLayoutStandard && mark != 0) std::snprintf(value, sizeof value, "%.20s (%02Xh)", charset.name, mark);
  else std::snprintf(value, sizeof value, "%.26s", charset.name);
  std::snprintf(line, size, "%-12s%20s", Msg(MInfoCodePage), value);
}

}  // namespace

const char* TableKindName(uint8_t version) {
  switch (version) {
    case 0x03: case 0x83: return "dBase III+";
    case 0x8B: return "dBase IV";
    case 0x30: case 0x43: case 0xF5: case 0xFB: return "FoxPro";
    case 0x31: case 0x32: return "FoxPro(ai)";
    default: return "<Unknown>";
  }
}

int TableInfoDialog(Browser& b) {
  const DbfHeader& h = b.table.header;
  const int n = b.table.fieldCount;
  const bool addButton = h.recordCount == 0 && !b.readOnly;
  int rows = b.bottomRow - (addButton ? 21 : 19);
  if (rows > n) rows = n;
  if (rows < 1) rows = 1;

  FarList fields{n, static_cast<FarListItem*>(RunAlloc(sizeof(FarListItem) * (n > 0 ? n : 1)))};
  if (!fields.Items) {
    ReportError(b, kErrMemory);
    return -1;
  }
  FieldDesc* const savedField = b.table.currentField;
  int i = 0;
  for (const FieldDesc* f = b.table.firstField; f && i < n; f = f->next, ++i) FillEntry(b, *f, fields.Items[i]);
  b.table.currentField = savedField;
  if (n > 0) fields.Items[0].Flags = LIF_SELECTED;

  FarDialogItem items[15] = {};
  char line[128];
  PlaceBox(items[0], 3, 1, 40, addButton ? rows + 17 : 14, Msg(h.recordCount ? MInfoTitle : MInfoEmptyTitle));
  std::snprintf(line, sizeof line, "%-16s %10s  %02Xh", Msg(MInfoVersion), TableKindName(h.version), h.version);
  PlaceText(items[1], 6, 2, line);
  std::snprintf(line, sizeof line, "%-22s%2u/%02u/%04u", Msg(MInfoUpdate), h.updateDay, h.updateMonth,
                static_cast<unsigned>(UpdateYear(h, b.table.layout)));
  PlaceText(items[2], 6, 3, line);
  std::snprintf(line, sizeof line, "%-24s   %5s", Msg(MInfoFlags), Msg(h.tableFlags ? MYes : MNo));
  PlaceText(items[3], 6, 4, line);
  const struct { int message; unsigned value; } lengths[] = {
      {MInfoHeaderLength, h.headerLength}, {MInfoRecordLength, h.recordLength}, {MInfoFieldCount, b.table.fieldCount}};
  for (int k = 0; k < 3; ++k) {
    std::snprintf(line, sizeof line, "%-24s   %5u", Msg(lengths[k].message), lengths[k].value);
    PlaceText(items[4 + k], 6, 5 + k, line);
  }
  MemoLine(b.table, line, sizeof line);
  PlaceText(items[7], 6, 8, line);
  PlaceRule(items[8], kFactRows + 2);
  PlaceLabel(items[9], 5, kFactRows + 3, MInfoFieldList);
  PlaceListBox(items[kItemList], 3, kFactRows + 4, 40, rows + kFactRows + 5, fields);
  items[kItemList].Focus = 1;
  items[kItemList].DefaultButton = 1;
  int count = 11;
  if (addButton) {
    PlaceButton(items[kItemAddRecord], rows + kFactRows + 6, MInfoAddRecord);
    count = 12;
  }
  // The later lines come last among the items, so the list and the button
  // keep their numbers.
  std::snprintf(line, sizeof line, "%-24s   %5s", Msg(MInfoStandard),
                Msg(b.table.layout == kLayoutStandard ? MYes : MNo));
  PlaceText(items[count++], 6, 9, line);
  std::snprintf(line, sizeof line, "%-20s%12u", Msg(MInfoRecords), static_cast<unsigned>(h.recordCount));
  PlaceText(items[count++], 6, 10, line);
  CodePageLine(b, line, sizeof line);
  PlaceText(items[count++], 6, 11, line);
  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 44, rows + (addButton ? 19 : 17), "Functions",
                                     items, count);
  int answer = -1;
  if (closedOn == kItemList && n > 0) answer = ChosenEntry(items[kItemList], fields);
  else if (closedOn == kItemAddRecord && addButton) answer = -2;
  RunFree(fields.Items);
  return answer;
}
