// The export dialog (F9): its items, its procedure (the format list switches
// the option items, a key's field list shows the field's type) and the
// confirmation that stores every choice in the Browser, from which the
// export job is filled (export_screen.cpp). With records marked, the rule
// under the name says that only those are exported. The CSV format shows
// its own lists in the places of the code table and the separator: the
// encoding (UTF-8, UTF-8 with a byte-order mark, the table's code page) and
// the separator (comma, semicolon, tab), and "ISO dates" in the place of
// "Fixed width". The sort keys' order is the bytes' or the alphabet's.
//
// The confirmation refuses, before anything is written:
//  - a typed name longer than 255 characters (error 21): it is never cut;
//  - a target that is the open table or its memo file (error 7), by name
//    (letter case aside) and by file identity, so another spelling of the
//    same file (a full path, "..", a link) is refused too.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/date_text.h"
#include "engine/field_values.h"
#include "engine/table_layout.h"
#include "screen/columns.h"
#include "shell/answers.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/export.h"
#include "transfer/table_charset.h"

namespace {

enum ExportItem : int {
  kItemBox, kItemNameLabel, kItemFormatLabel, kItemName, kItemFormat, kItemRule1, kItemCodeLabel,
  kItemCode, kItemHeader, kItemSkipDeleted, kItemFixedWidth, kItemSeparator, kItemSeparatorText,
  kItemDateLabel, kItemDateMask, kItemTimeLabel, kItemTimeMask, kItemKeyRule, kItemKeyType,
  kItemKeyField, kItemKeyOrder,
};
constexpr int kItemsPerKey = 3;
constexpr int kMaxKeys = 3;
constexpr int kDialogWidth = 61, kDialogHeight = 17;
constexpr int kNameMax = 255;
constexpr int kFormats = 4;
constexpr const char* kNoKey = " N/A";

// The last item of the last key row.
int LastKeyItem(int keyRows) { return kItemKeyOrder + kItemsPerKey * (keyRows - 1); }
// After the key rows: the order label and list, a rule, the two buttons;
// then the CSV items, hidden unless the format is CSV.
enum TailItem : int { kTailOrderLabel = 1, kTailOrder, kTailRule, kTailSave, kTailStructure, kTailCsvCode,
                      kTailCsvSeparatorLabel, kTailCsvSeparator, kTailCount };

struct DialogState {
  Browser* b;
  FarDialogItem* items;
  int16_t* keyFields;  // field number of entry p (p >= 1) of a key's list at p - 1
  int keyFieldCount;
  int format;          // the format the option items show
  int tail;            // the last key row's last item: the tail items follow it
  int secondCheck[kFormats];  // by CheckSlot: fixed width (text), standard layout (DBF), ISO dates (CSV)
};

// HTML shows the text's fixed-width choice, disabled.
int CheckSlot(int format) { return format == kExportHtml ? kExportText : format; }

// Memo references, objects and the null flags sort by nothing of their value.
bool Sortable(const FieldDesc* f) { return f && HasTextValue(f->form) && !IsMemoForm(f->form); }

// The pair in the Browser has no terminator, so the item gets one here. A zero first character
// gives an empty field whatever the second one holds.
void SetTwoCharacters(FarDialogItem& item, const char (&pair)[2]) {
  item.Data[0] = pair[0];
  item.Data[1] = pair[0] ? pair[1] : 0;
  item.Data[2] = 0;
}

void Enable(FarDialogItem& item, bool on) {
  if (on) item.Flags &= ~DIF_DISABLE;
  else item.Flags |= DIF_DISABLE;
}

void Show(FarDialogItem& item, bool on) {
  if (on) item.Flags &= ~DIF_HIDDEN;
  else item.Flags |= DIF_HIDDEN;
}

// The option items of a format: the header check box, the fixed-width (text)
// or standard-layout (DBF) check box, and the separator (text) or version
// (DBF) check box and its field. A standard table is standard already: its
// standard-layout box is checked and cannot be changed.
void ShowFormatOptions(const DialogState& state, FarDialogItem* items, int format) {
  const Browser& b = *state.b;
  const bool csv = format == kExportCsv;
  FarDialogItem& check = items[kItemSeparator];
  SetItemText(check, Msg(format == kExportDbf ? MInfoVersion : MExportSeparatorLabel));
  Enable(items[kItemHeader], format != kExportDbf);
  FarDialogItem& second = items[kItemFixedWidth];
  const bool standardTable = b.table.layout == kLayoutStandard;
  SetItemText(second, Msg(format == kExportDbf ? MExportStandardCheck : csv ? MExportIsoDates : MExportFixedWidth));
  Enable(second, format == kExportText || csv || (format == kExportDbf && !standardTable));
  second.Selected = state.secondCheck[CheckSlot(format)];
  Enable(check, format != kExportHtml);
  Enable(items[kItemSeparatorText], format != kExportHtml);
  Show(check, !csv);
  Show(items[kItemSeparatorText], !csv);
  if (format == kExportText) {
    check.Selected = (b.flags & ExportSeparator) ? 1 : 0;
    SetTwoCharacters(items[kItemSeparatorText], b.exportSeparator);
  } else if (format == kExportDbf) {
    check.Selected = (b.flags & ExportVersion) ? 1 : 0;
    SetTwoCharacters(items[kItemSeparatorText], b.exportVersion);
  }
}

void ShowKeyType(Browser& b, FarDialogItem& item, int field) {
  if (field < 0) {
    SetItemText(item, kNoKey);
    return;
  }
  char text[kTypeTextSize];
  // FieldTypeText takes just the table and describes its current field, so the field has to be
  // made current first; it stays current afterwards.
  b.table.currentField = FieldAt(b.table, static_cast<uint32_t>(field));
  SetItemText(item, FieldTypeText(b.table, text));
}

HostLong HOST_API ExportDialogProc(HANDLE dialog, int message, int param1, HostLong param2) {
  if (message == DN_INITDIALOG) {
    SendDlg(dialog, DM_SETDLGDATA, 0, param2);
    return 1;
  }
  auto* state = reinterpret_cast<DialogState*>(SendDlg(dialog, DM_GETDLGDATA, 0, 0));
  if (message != DN_LISTCHANGE || !state) return hostInfo.DefDlgProc(dialog, message, param1, param2);
  FarDialogItem* items = state->items;
  const int p = static_cast<int>(param2);
  if (param1 == kItemFormat) {
    // The user's own check states stay; the dialog's copy learns them first.
    const int changed[] = {kItemHeader, kItemFixedWidth, kItemSeparator, kItemSeparatorText};
    for (int id : changed) SendDlg(dialog, DM_GETDLGITEM, id, reinterpret_cast<HostLong>(&items[id]));
    state->secondCheck[CheckSlot(state->format)] = items[kItemFixedWidth].Selected;
    state->format = p;
    ShowFormatOptions(*state, items, p);
    for (int id : changed) SendDlg(dialog, DM_SETDLGITEM, id, reinterpret_cast<HostLong>(&items[id]));
    const bool csv = p == kExportCsv;
    SendDlg(dialog, DM_SHOWITEM, kItemCode, csv ? 0 : 1);
    for (int id : {kTailCsvCode, kTailCsvSeparatorLabel, kTailCsvSeparator})
      SendDlg(dialog, DM_SHOWITEM, state->tail + id, csv ? 1 : 0);
    SendDlg(dialog, DM_REDRAW, 0, 0);
  } else if (param1 >= kItemKeyField && (param1 - kItemKeyField) % kItemsPerKey == 0) {
    const int id = param1 - 1;
    SendDlg(dialog, DM_GETDLGITEM, id, reinterpret_cast<HostLong>(&items[id]));
    ShowKeyType(*state->b, items[id], p > 0 && p <= state->keyFieldCount ? state->keyFields[p - 1] : -1);
    SendDlg(dialog, DM_SETDLGITEM, id, reinterpret_cast<HostLong>(&items[id]));
    SendDlg(dialog, DM_REDRAW, 0, 0);
  }
  return 1;
}

// Lists the dialog uses; every array lives in run memory until the dialog
// has been read.
struct DialogLists {
  FarListItem formatEntries[kFormats];
  FarListItem codeEntries[3];
  FarListItem csvCodeEntries[3];
  FarListItem csvSeparatorEntries[3];
  FarListItem sortOrderEntries[2];
  FarListItem orderEntries[kMaxKeys][2];
  FarListItem* fieldEntries[kMaxKeys];
  FarList format, code, csvCode, csvSeparator, sortOrder, order[kMaxKeys], field[kMaxKeys];
};

void FillText(FarListItem& entry, const char* text) {
  std::snprintf(entry.Text, sizeof entry.Text, "%s", text);
}

bool BuildLists(const Browser& b, DialogLists& l, DialogState& state) {
  static const char* const kFormatNames[kFormats] = {".txt", ".htm", ".dbf", ".csv"};
  for (int i = 0; i < kFormats; ++i) FillText(l.formatEntries[i], kFormatNames[i]);
  l.format = {kFormats, l.formatEntries};
  FillText(l.codeEntries[0], Msg(MExportAsStored));
  FillText(l.codeEntries[1], "<<Dos>>");
  std::snprintf(l.codeEntries[2].Text, sizeof l.codeEntries[2].Text, "<<%s>>", codeLabel ? codeLabel + 1 : "Win");
  l.code = {3, l.codeEntries};
  FillText(l.csvCodeEntries[0], "UTF-8");
  FillText(l.csvCodeEntries[1], "UTF-8 BOM");
  TableCharset charset;
  TableCharsetOf(b, charset);
  FillText(l.csvCodeEntries[2], charset.name);
  l.csvCode = {3, l.csvCodeEntries};
  FillText(l.csvSeparatorEntries[0], ",");
  FillText(l.csvSeparatorEntries[1], ";");
  FillText(l.csvSeparatorEntries[2], Msg(MExportTab));
  l.csvSeparator = {3, l.csvSeparatorEntries};
  FillText(l.sortOrderEntries[0], Msg(MExportByteOrder));
  FillText(l.sortOrderEntries[1], Msg(MExportAlphabet));
  l.sortOrder = {2, l.sortOrderEntries};

  state.keyFieldCount = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next)
    if (c->fieldIndex >= 0 && Sortable(FieldAt(b.table, static_cast<uint32_t>(c->fieldIndex)))) ++state.keyFieldCount;
  state.keyFields = static_cast<int16_t*>(RunAlloc(sizeof(int16_t) * (state.keyFieldCount + 1)));
  if (!state.keyFields) return false;
  const int16_t keys[kMaxKeys] = {b.sortField1, b.sortField2, b.sortField3};
  for (int k = 0; k < kMaxKeys; ++k) {
    l.fieldEntries[k] = static_cast<FarListItem*>(RunAlloc(sizeof(FarListItem) * (state.keyFieldCount + 1)));
    if (!l.fieldEntries[k]) return false;
    FarListItem* entries = l.fieldEntries[k];
    FillText(entries[0], kNoKey);
    int n = 0;
    bool chosen = false;
    for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
      if (c->fieldIndex < 0 || !Sortable(FieldAt(b.table, static_cast<uint32_t>(c->fieldIndex)))) continue;
      state.keyFields[n++] = c->fieldIndex;
      FillText(entries[n], c->title);
      if (!chosen && c->fieldIndex == keys[k]) {
        entries[n].Flags |= LIF_SELECTED;
        chosen = true;
      }
    }
    if (!chosen) entries[0].Flags |= LIF_SELECTED;
    l.field[k] = {n + 1, entries};
    FillText(l.orderEntries[k][0], "0 \x1A 99");
    FillText(l.orderEntries[k][1], "99 \x1A 0");
    l.order[k] = {2, l.orderEntries[k]};
  }
  return true;
}

void FreeLists(DialogLists& l, DialogState& state) {
  for (FarListItem* entries : l.fieldEntries) RunFree(entries);
  RunFree(state.keyFields);
}

// Offers no more rows than there are fields to sort by, but at least one even without any, since
// LastKeyItem and the items behind it count from an existing row.
int KeyRows(int sortable) { return sortable <= 1 ? 1 : sortable == 2 ? 2 : 3; }

void BuildItems(Browser& b, FarDialogItem* items, DialogLists& l, DialogState& state, int keyRows) {
  PlaceBox(items[kItemBox], 3, 1, 57, 15, Msg(MExportTitle));
  PlaceLabel(items[kItemNameLabel], 5, 2, MExportNameLabel);
  PlaceLabel(items[kItemFormatLabel], 39, 2, MExportFormatLabel);
  PlaceEdit(items[kItemName], 5, 3, 36, b.exportName, "Tabulorfiles");
  items[kItemName].Focus = 1;
  PlaceList(items[kItemFormat], 39, 3, 44, l.format, b.exportFormat < kFormats ? b.exportFormat : 0);
  PlaceRule(items[kItemRule1], 4);
  if (b.markedCount != 0) {
    char note[128];
    std::snprintf(note, sizeof note, Msg(MExportOnlyMarked), b.markedCount);
    SetItemText(items[kItemRule1], note);
  }
  PlaceLabel(items[kItemCodeLabel], 47, 2, MExportCodeLabel);
  PlaceList(items[kItemCode], 47, 3, 55, l.code, b.exportCodeChoice);
  PlaceCheck(items[kItemHeader], 5, 5, MExportHeaderCheck, (b.flags & ExportHeader) != 0);
  PlaceCheck(items[kItemSkipDeleted], 5, 6, MExportSkipDeleted, (b.flags & ExportSkipDeleted) != 0);
  PlaceCheck(items[kItemFixedWidth], 5, 7, MExportFixedWidth, (b.flags & ExportFixedWidth) != 0);
  const int format = b.exportFormat < kFormats ? static_cast<int>(b.exportFormat) : static_cast<int>(kExportText);
  PlaceCheck(items[kItemSeparator], 5, 8, format == kExportDbf ? MInfoVersion : MExportSeparatorLabel, false);
  // The two-character field keeps this place when the format changes.
  const int l11 = static_cast<int>(std::strlen(items[kItemSeparator].Data));
  PlaceFixedEdit(items[kItemSeparatorText], l11 + 10, 8, l11 + 11, "");
  state.format = format;
  state.secondCheck[kExportText] = (b.flags & ExportFixedWidth) ? 1 : 0;
  state.secondCheck[kExportDbf] = b.table.layout == kLayoutStandard || (b.flags & ExportStandardLayout) ? 1 : 0;
  state.secondCheck[kExportCsv] = b.exportMaskDates ? 0 : 1;
  ShowFormatOptions(state, items, format);

  char text[kMaskTextSize + 32];
  std::snprintf(text, sizeof text, "%s D (Date)", Msg(MExportFormatLabel));
  PlaceText(items[kItemDateLabel], 5, 9, text);
  items[kItemDateLabel].Flags |= DIF_DISABLE;
  char mask[kMaskTextSize];
  PlaceEdit(items[kItemDateMask], 5, 10, 30, MaskText(compiledMasks[kMaskDateExport], mask));
  std::snprintf(text, sizeof text, "%s T (DateTime)", Msg(MExportFormatLabel));
  PlaceText(items[kItemTimeLabel], 5, 11, text);
  items[kItemTimeLabel].Flags |= DIF_DISABLE;
  PlaceEdit(items[kItemTimeMask], 5, 12, 30, MaskText(compiledMasks[kMaskDateTimeExport], mask));
  PlaceItem(items[kItemKeyRule], DI_SINGLEBOX, 32, 5, 32);
  items[kItemKeyRule].Y2 = 12;

  const uint16_t orders[kMaxKeys] = {b.sortOrder1, b.sortOrder2, b.sortOrder3};
  for (int k = 0; k < keyRows; ++k) {
    const int base = kItemKeyType + kItemsPerKey * k;
    const int entry = ChosenEntry(l.field[k]);
    PlaceText(items[base], 34, 5 + 2 * k, "");
    ShowKeyType(b, items[base], entry > 0 ? state.keyFields[entry - 1] : -1);
    items[base].Flags |= DIF_DISABLE;
    PlaceList(items[base + 1], 34, 6 + 2 * k, 47, l.field[k], -1);
    PlaceList(items[base + 2], 50, 6 + 2 * k, 55, l.order[k], orders[k] != 0 ? 1 : 0);
  }
  const int last = LastKeyItem(keyRows);
  PlaceLabel(items[last + kTailOrderLabel], 34, 12, MExportSortOrder);
  PlaceList(items[last + kTailOrder], 45, 12, 55, l.sortOrder, b.sortAlphabet ? 1 : 0);
  PlaceRule(items[last + kTailRule], 13);
  PlaceButton(items[last + kTailSave], 14, MSave, true);
  PlaceButton(items[last + kTailStructure], 14, MExportStructureButton);

  const bool csv = format == kExportCsv;
  PlaceList(items[last + kTailCsvCode], 47, 3, 55, l.csvCode, b.exportEncoding < 3 ? b.exportEncoding : 0);
  PlaceLabel(items[last + kTailCsvSeparatorLabel], 5, 8, MExportSeparatorLabel);
  const int x = 6 + static_cast<int>(std::strlen(items[last + kTailCsvSeparatorLabel].Data));
  PlaceList(items[last + kTailCsvSeparator], x, 8, x + 6, l.csvSeparator,
            b.exportCsvSeparator < 3 ? b.exportCsvSeparator : 0);
  Show(items[kItemCode], !csv);
  for (int id : {kTailCsvCode, kTailCsvSeparatorLabel, kTailCsvSeparator}) Show(items[last + id], csv);
}

// Stores the choices; steps in the order the dialog's rules give them.
void StoreChoices(Browser& b, const FarDialogItem* items, const DialogLists& l, DialogState& state,
                  int keyRows, bool structureOnly) {
  if (structureOnly) b.flags |= ExportStructureOnly;
  else b.flags &= ~ExportStructureOnly;
  std::snprintf(b.exportName, sizeof b.exportName, "%s", items[kItemName].Data);
  CompileMask(items[kItemDateMask].Data, compiledMasks[kMaskDateExport]);
  CompileMask(items[kItemTimeMask].Data, compiledMasks[kMaskDateTimeExport]);
  b.exportFormat = static_cast<uint16_t>(ChosenEntry(l.format));
  b.exportCodeChoice = static_cast<uint16_t>(ChosenEntry(l.code));
  if (b.exportFormat == kExportCsv) {
    b.exportEncoding = static_cast<uint8_t>(ChosenEntry(l.csvCode));
    b.exportCsvSeparator = static_cast<uint8_t>(ChosenEntry(l.csvSeparator));
  }
  b.sortAlphabet = ChosenEntry(l.sortOrder) == 1 ? 1 : 0;
  auto setFlag = [&b](uint32_t flag, bool on) { b.flags = on ? (b.flags | flag) : (b.flags & ~flag); };
  setFlag(ExportHeader, items[kItemHeader].Selected != 0);
  // The box shown last holds its format's choice; the other format's stays.
  state.secondCheck[CheckSlot(b.exportFormat)] = items[kItemFixedWidth].Selected;
  setFlag(ExportFixedWidth, state.secondCheck[kExportText] != 0);
  if (b.table.layout != kLayoutStandard) setFlag(ExportStandardLayout, state.secondCheck[kExportDbf] != 0);
  b.exportMaskDates = state.secondCheck[kExportCsv] ? 0 : 1;
  setFlag(ExportSkipDeleted, items[kItemSkipDeleted].Selected != 0);

  int16_t* fields[kMaxKeys] = {&b.sortField1, &b.sortField2, &b.sortField3};
  uint16_t* orders[kMaxKeys] = {&b.sortOrder1, &b.sortOrder2, &b.sortOrder3};
  for (int k = 0; k < kMaxKeys; ++k) {
    *fields[k] = -1;
    *orders[k] = 0;
  }
  // A row left at " N/A" ends the chain of keys.
  for (int k = 0; k < keyRows; ++k) {
    const int entry = ChosenEntry(l.field[k]);
    if (entry <= 0 || entry > state.keyFieldCount) break;
    *fields[k] = state.keyFields[entry - 1];
    *orders[k] = static_cast<uint16_t>(ChosenEntry(l.order[k]));
  }

  const FarDialogItem& pair = items[kItemSeparatorText];
  if (b.exportFormat == kExportText) {
    setFlag(ExportSeparator, items[kItemSeparator].Selected != 0);
    b.exportSeparator[0] = pair.Data[0];
    b.exportSeparator[1] = pair.Data[0] ? pair.Data[1] : 0;
  } else if (b.exportFormat == kExportDbf) {
    setFlag(ExportVersion, items[kItemSeparator].Selected != 0);
    b.exportVersion[0] = pair.Data[0];
    b.exportVersion[1] = pair.Data[0] ? pair.Data[1] : 0;
  }

  const bool shownConverted = (b.flags & TableCodePage) != 0;
  b.exportConversion = b.exportCodeChoice == 1 ? (shownConverted ? 2 : 0)
                     : b.exportCodeChoice == 2 ? (shownConverted ? 0 : 1) : 0;
}

// Folds only the letters a to z; bytes above 127 must match exactly.
bool SameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    const unsigned char ua = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca, ub = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
    if (ua != ub) return false;
    if (ca == 0) return true;
  }
}

// A name too long for the target: the box shows it shortened in the middle.
void RefuseLongName(Browser& b, const char* typed) {
  // ReportError is given only the Browser and a number, so the shortened name is lent to
  // exportName for the message and the stored name is put back afterwards. The refused name
  // therefore never becomes the stored choice.
  char kept[kPathMax];
  std::memcpy(kept, b.exportName, sizeof kept);
  ShortenMiddle(typed, 60, b.exportName, sizeof b.exportName);
  ReportError(b, kErrExportCreate);
  std::memcpy(b.exportName, kept, sizeof kept);
}

}  // namespace

// The name test needs no file access and the other two compare file identity. A DBF export has a
// second target, the new memo file, whose extension depends on the version; ExportDbf checks that
// one itself.
bool IsOwnSource(const Browser& b, const char* target) {
  return SameText(target, b.fileName) || PlatIsSameFile(b.table.file, target) ||
         (b.table.memoFile != kNoFile && PlatIsSameFile(b.table.memoFile, target));
}

int ExportDialog(Browser& b) {
  DialogLists lists{};
  DialogState state{&b, nullptr, nullptr, 0, kExportText, 0, {}};
  if (!BuildLists(b, lists, state)) {
    FreeLists(lists, state);
    ReportError(b, kErrMemory);
    return 1;
  }
  const int keyRows = KeyRows(state.keyFieldCount);
  state.tail = LastKeyItem(keyRows);
  const int itemCount = state.tail + kTailCount;
  auto* items = static_cast<FarDialogItem*>(RunAlloc(sizeof(FarDialogItem) * itemCount));
  if (!items) {
    FreeLists(lists, state);
    ReportError(b, kErrMemory);
    return 1;
  }
  state.items = items;
  BuildItems(b, items, lists, state, keyRows);
  const int closedOn = hostInfo.DialogEx(hostInfo.ModuleNumber, -1, -1, kDialogWidth, kDialogHeight, "Export",
                                         items, itemCount, 0, 0, ExportDialogProc,
                                         reinterpret_cast<HostLong>(&state));
  const int save = state.tail + kTailSave;
  int answer = 1;
  if (items[kItemName].Data[0] != 0 && (closedOn == save || closedOn == save + 1)) {
    if (std::strlen(items[kItemName].Data) > kNameMax) {
      RefuseLongName(b, items[kItemName].Data);
    } else {
      StoreChoices(b, items, lists, state, keyRows, closedOn == save + 1);
      char target[kRewritePathMax];
      ExportTargetPath(b, target);
      if (IsOwnSource(b, target)) ReportError(b, kErrExportIsTable);
      else answer = 0;
    }
  }
  RunFree(items);
  FreeLists(lists, state);
  return answer;
}
