// The table information dialog. It reads the header image (with the record
// count), the field list, the memo file's path, the code page the text is
// read in (and a standard table's code page mark), the display state and the
// leftovers of other runs beside the table, and changes nothing; its Check
// button runs the memo check and shows it, then the dialog again.
#include "transfer/table_info.h"

#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "engine/temporary_files.h"
#include "screen/code_tables.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/index_list.h"
#include "transfer/memo_check_report.h"
#include "transfer/table_charset.h"

namespace {

constexpr int kItemList = 10;
constexpr int kItemAddRecord = 11;
// Leftovers of other runs named in the dialog, the rest counted.
constexpr int kLeftoversShown = 3;
constexpr int kLeftoverText = 33;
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
  if (t.memoFile != kNoFile && t.memoPath != nullptr) name = ShownFileName(t.memoPath, shown, sizeof shown);
  size_t length = std::strlen(name);
  const char* cut = length > kMemoNameWidth ? ".." : "";
  if (length > kMemoNameWidth) name += length - (kMemoNameWidth - 2);
  std::snprintf(line, size, "%-*s%s%*s", kMemoLabelWidth, Msg(MInfoMemoFile), cut,
                kMemoNameWidth - static_cast<int>(std::strlen(cut)), name);
}

// The temporary files of other runs in the table's folder that the start
// left: their process still runs, or a pending commit needs them.
struct Leftovers {
  char lines[kLeftoversShown][kLeftoverText + 1];
  uint32_t count;
};

void NoteLeftover(void* context, const Leftover& found) {
  if (found.gone && !found.needed) return;
  Leftovers& l = *static_cast<Leftovers*>(context);
  if (l.count < kLeftoversShown) {
    char line[512];
    std::snprintf(line, sizeof line, Msg(MInfoLeftover), found.name, static_cast<unsigned>(found.process),
                  Msg(found.needed ? MInfoLeftoverNeeded : MInfoLeftoverRuns));
    ShortenMiddle(line, kLeftoverText, l.lines[l.count], sizeof l.lines[l.count]);
  }
  ++l.count;
}

void FindLeftovers(const Browser& b, Leftovers& l) {
  l = Leftovers{};
  char folder[kPathMax];
  const size_t length = FolderLength(b.fileName);
  std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(length), b.fileName);
  FindTemporaries(folder, nullptr, NoteLeftover, &l);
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

namespace {

int ShowInformation(Browser& b, const Leftovers& leftovers, bool* checkPressed) {
  const DbfHeader& h = b.table.header;
  const int n = b.table.fieldCount;
  const bool addButton = h.recordCount == 0 && !b.readOnly;
  const bool indexButton = b.indexes != nullptr;
  const bool checkButton = b.table.memoFile != kNoFile;
  const bool buttons = addButton || indexButton || checkButton;
  const uint32_t named = leftovers.count < kLeftoversShown ? leftovers.count : kLeftoversShown;
  // Below the list: the leftovers' heading and lines (and how many more),
  // then the row of buttons.
  const int lines = leftovers.count == 0 ? 0 : 1 + static_cast<int>(named) + (leftovers.count > named ? 1 : 0);
  int rows = b.bottomRow - (kFactRows + 9) - lines - (buttons ? 2 : 0);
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

  FarDialogItem items[24] = {};
  char line[128];
  const int below = rows + kFactRows + 6;       // the first row under the list
  const int buttonRow = below + lines;
  const int boxBottom = buttons ? buttonRow + 1 : lines != 0 ? buttonRow : kFactRows + 4;
  PlaceBox(items[0], 3, 1, 40, boxBottom, Msg(h.recordCount ? MInfoTitle : MInfoEmptyTitle));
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
    PlaceButton(items[kItemAddRecord], buttonRow, MInfoAddRecord);
    count = 12;
  }
  // The index list's and the memo check's buttons follow, in the same row.
  const int indexItem = indexButton ? count++ : -1;
  if (indexButton) PlaceButton(items[indexItem], buttonRow, MInfoIndexButton);
  int checkItem = -1;
  if (checkButton) {
    checkItem = count;
    PlaceButton(items[count++], buttonRow, MInfoCheckButton);
  }
  // The later lines come last among the items, so the list and the buttons
  // keep their numbers.
  std::snprintf(line, sizeof line, "%-24s   %5s", Msg(MInfoStandard),
                Msg(b.table.layout == kLayoutStandard ? MYes : MNo));
  PlaceText(items[count++], 6, 9, line);
  std::snprintf(line, sizeof line, "%-20s%12u", Msg(MInfoRecords), static_cast<unsigned>(h.recordCount));
  PlaceText(items[count++], 6, 10, line);
  CodePageLine(b, line, sizeof line);
  PlaceText(items[count++], 6, 11, line);
  char more[64];
  if (lines != 0) {
    PlaceText(items[count++], 5, below, Msg(MInfoLeftovers));
    for (uint32_t i = 0; i < named; ++i) PlaceText(items[count++], 5, below + 1 + static_cast<int>(i), leftovers.lines[i]);
    if (leftovers.count > named) {
      std::snprintf(more, sizeof more, Msg(MInfoMoreLeftovers), static_cast<unsigned>(leftovers.count - named));
      PlaceText(items[count++], 5, below + 1 + static_cast<int>(named), more);
    }
  }
  // Without a button or a leftover the box ends where the list's own frame
  // begins, and the dialog holds the list.
  const int height = buttons || lines != 0 ? boxBottom + 2 : rows + kFactRows + 7;
  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 44, height, "Functions", items, count);
  int answer = -1;
  if (closedOn == kItemList && n > 0) answer = ChosenEntry(items[kItemList], fields);
  else if (closedOn == kItemAddRecord && addButton) answer = -2;
  *checkPressed = checkButton && closedOn == checkItem;
  RunFree(fields.Items);
  if (closedOn == indexItem && indexButton) IndexListMenu(b);
  return answer;
}

}  // namespace

int TableInfoDialog(Browser& b) {
  Leftovers leftovers;
  FindLeftovers(b, leftovers);
  for (;;) {
    bool check = false;
    const int answer = ShowInformation(b, leftovers, &check);
    if (!check) return answer;
    ShowMemoCheck(b);
  }
}
