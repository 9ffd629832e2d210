// The table information dialog. It reads the header image, the field list and
// the display state, and changes nothing.
#include "transfer/table_info.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"

namespace {

constexpr int kItemList = 9;
constexpr int kItemAddRecord = 10;

void FillEntry(Browser& b, const FieldDesc& field, FarListItem& entry) {
  char name[sizeof field.name + 1] = {};
  std::memcpy(name, field.name, sizeof field.name);
  if (b.flags & TableCodePage) ToDisplay(b, name, nullptr);
  char type[kTypeTextSize];
  b.table.currentField = const_cast<FieldDesc*>(&field);
  FieldTypeText(b.table, type);
  std::snprintf(entry.Text, sizeof entry.Text, "%-10s  %s", name, type);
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
  int rows = b.bottomRow - (addButton ? 17 : 15);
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

  FarDialogItem items[11] = {};
  char line[128];
  PlaceBox(items[0], 3, 1, 40, addButton ? rows + 13 : 10, Msg(h.recordCount ? MInfoTitle : MInfoEmptyTitle));
  std::snprintf(line, sizeof line, "%-16s %10s  %02Xh", Msg(MInfoVersion), TableKindName(h.version), h.version);
  PlaceText(items[1], 6, 2, line);
  std::snprintf(line, sizeof line, "%-22s%2u/%02u/%04u", Msg(MInfoUpdate), h.updateDay, h.updateMonth,
                1900u + h.updateYear);
  PlaceText(items[2], 6, 3, line);
  std::snprintf(line, sizeof line, "%-24s   %5s", Msg(MInfoFlags), Msg(h.tableFlags ? MYes : MNo));
  PlaceText(items[3], 6, 4, line);
  const struct { int message; unsigned value; } lengths[] = {
      {MInfoHeaderLength, h.headerLength}, {MInfoRecordLength, h.recordLength}, {MInfoFieldCount, b.table.fieldCount}};
  for (int k = 0; k < 3; ++k) {
    std::snprintf(line, sizeof line, "%-24s   %5u", Msg(lengths[k].message), lengths[k].value);
    PlaceText(items[4 + k], 6, 5 + k, line);
  }
  PlaceRule(items[7], 8);
  PlaceLabel(items[8], 5, 9, MInfoFieldList);
  PlaceListBox(items[kItemList], 3, 10, 40, rows + 11, fields);
  items[kItemList].Focus = 1;
  items[kItemList].DefaultButton = 1;
  int count = 10;
  if (addButton) {
    PlaceButton(items[kItemAddRecord], rows + 12, MInfoAddRecord);
    count = 11;
  }
  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 44, rows + (addButton ? 15 : 13), "Functions",
                                     items, count);
  int answer = -1;
  if (closedOn == kItemList && n > 0) answer = ChosenEntry(items[kItemList], fields);
  else if (closedOn == kItemAddRecord && addButton) answer = -2;
  RunFree(fields.Items);
  return answer;
}
