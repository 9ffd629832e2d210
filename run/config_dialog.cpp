// The configuration dialog: reading the eleven values it edits (a new key
// shows the defaults), the 24 items, and writing every value back on Save with the
// rules that keep stored texts in the form the browse run reads.
// Stored texts longer than their fields are shown as the run uses them (the
// first two separator characters, the first 255 of "Colors" and "MemExt"),
// so that confirming never replaces them by the defaults.
#include "run/config_dialog.h"

#include <cstdio>
#include <cstring>

#include "run/registry_values.h"
#include "run/settings.h"
#include "screen/code_tables.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

// This build's line, fixed when the file is compiled.
constexpr std::array<char, kBuildLineSize> kBuildLine = BuildLine(__DATE__, __TIME__);

enum ConfigItem : int {
  kItemBox, kItemCodeDefault, kItemCodeDefaultLabel, kItemShowRecNum, kItemShowMemoFull,
  kItemSeparator, kItemSeparatorLabel, kItemAutoSave, kItemMaskChars, kItemMaskCharsLabel,
  kItemIndexStale, kItemIndexFlag,
  kItemRule1, kItemBuild, kItemRule2, kItemColours, kItemColoursLabel, kItemCodeTable,
  kItemCodeTableLabel, kItemMemoList, kItemMemoListLabel, kItemRule3, kItemSave, kItemCancel,
  kItemCount
};
static_assert(kItemCount == 24 && kItemSave == 22);

constexpr int kDialogWidth = 54, kDialogHeight = 21;
constexpr const char* kWindowsEntry = "Current Windows Code Table";

// What the dialog shows: the stored values, or the defaults of missing ones.
struct ShownSettings {
  int codeDefaultEntry = 0;  // 0 "Win"/"Alt" (CodeDefault 1), 1 "Dos" (0)
  bool showRecNum = false, showMemoFull = false, autoSave = false;
  bool indexStale = false, indexFlag = false;
  char separator[3] = {static_cast<char>(kDefaultExportSeparator), 0, 0};
  char maskChars[3] = {'?', '%', 0};
  char colours[kLongValue + 1] = "";
  int codeTableEntry = 0;
  char memoList[kLongValue + 1] = {};
};

bool StoredFlag(PlatRegKey key, const char* name, bool missing) {
  uint32_t value = 0;
  return ReadDword(key, name, &value) ? value != 0 : missing;
}

// A short text value of up to 64 bytes, as the run reads it: at most keep
// characters of it, cut at its terminator or where its data ends; false when
// missing or longer.
bool ReadShortText(PlatRegKey key, const char* name, char* out, int keep) {
  char text[64];
  const int size = ReadBytes(key, name, text, sizeof text);
  if (size < 0) return false;
  const int length = static_cast<int>(strnlen(text, static_cast<size_t>(size)));
  const int kept = length < keep ? length : keep;
  std::memcpy(out, text, static_cast<size_t>(kept));
  out[kept] = 0;
  return true;
}

void ReadShown(PlatRegKey key, int codeTableEntries, ShownSettings& shown) {
  uint32_t value = 0;
  if (ReadDword(key, "CodeDefault", &value) && value == 0) shown.codeDefaultEntry = 1;
  shown.showRecNum = StoredFlag(key, "ShowRecNum", false);
  shown.showMemoFull = StoredFlag(key, "ShowMemoFull", false);
  // The run takes at most two separator characters; they are what is shown.
  ReadShortText(key, "ExpSep", shown.separator, 2);
  shown.autoSave = StoredFlag(key, "AutoSave", false);
  shown.indexStale = StoredFlag(key, "IndexStale", false);
  shown.indexFlag = StoredFlag(key, "IndexFlag", false);
  if (ReadShortText(key, "MaskChar", shown.maskChars, 2) && shown.maskChars[1] == 0) {
    shown.maskChars[1] = '%';
    shown.maskChars[2] = 0;
  }
  ReadLongText(key, "Colors", shown.colours);
  if (ReadDword(key, "CodeTable", &value) && value < static_cast<uint32_t>(codeTableEntries))
    shown.codeTableEntry = static_cast<int>(value);
  ReadLongText(key, "MemExt", shown.memoList);
}

void BuildItems(FarDialogItem* items, const ShownSettings& shown, FarList& codeDefault, FarList& codeTables) {
  PlaceBox(items[kItemBox], 3, 1, 50, 19, "Tabulor");
  PlaceList(items[kItemCodeDefault], 5, 2, 7, codeDefault, shown.codeDefaultEntry);
  PlaceLabel(items[kItemCodeDefaultLabel], 9, 2, MConfigCodeDefault);
  PlaceCheck(items[kItemShowRecNum], 5, 3, MConfigShowRecNum, shown.showRecNum);
  PlaceCheck(items[kItemShowMemoFull], 5, 4, MConfigMemoFull, shown.showMemoFull);
  PlaceFixedEdit(items[kItemSeparator], 5, 5, 7, shown.separator);
  PlaceLabel(items[kItemSeparatorLabel], 9, 5, MConfigSeparator);
  PlaceCheck(items[kItemAutoSave], 5, 6, MConfigAutoSave, shown.autoSave);
  PlaceFixedEdit(items[kItemMaskChars], 5, 7, 7, shown.maskChars);
  PlaceLabel(items[kItemMaskCharsLabel], 9, 7, MWildcards);
  PlaceCheck(items[kItemIndexStale], 5, 9, MConfigIndexStale, shown.indexStale);
  PlaceCheck(items[kItemIndexFlag], 9, 10, MConfigIndexFlag, shown.indexFlag);
  PlaceRule(items[kItemRule1], 11);
  PlaceText(items[kItemBuild], 5, 12, kBuildLine.data());
  PlaceRule(items[kItemRule2], 13);
  PlaceEdit(items[kItemColours], 13, 14, 48, shown.colours);
  PlaceLabel(items[kItemColoursLabel], 5, 14, MConfigColours);
  PlaceList(items[kItemCodeTable], 13, 15, 48, codeTables, shown.codeTableEntry);
  PlaceLabel(items[kItemCodeTableLabel], 5, 15, MCodeTableTitle);
  PlaceEdit(items[kItemMemoList], 13, 16, 48, shown.memoList);
  PlaceLabel(items[kItemMemoListLabel], 5, 16, MConfigMemoExt);
  PlaceRule(items[kItemRule3], 17);
  PlaceButton(items[kItemSave], 18, MSave, true);
  PlaceButton(items[kItemCancel], 18, MCancel);
}

// A long text with its terminator, at most 256 bytes.
void WriteLongText(PlatRegKey key, const char* name, const char* text) {
  const size_t length = strnlen(text, kLongValue);
  char value[kLongValue + 1];
  std::memcpy(value, text, length);
  value[length] = 0;
  WriteText(key, name, value, static_cast<uint32_t>(length + 1));
}

void WriteAll(PlatRegKey key, const FarDialogItem* items, const FarList& codeDefault, const FarList& codeTables) {
  WriteDword(key, "CodeDefault", static_cast<uint32_t>(1 - ChosenEntry(codeDefault)));
  WriteDword(key, "ShowRecNum", items[kItemShowRecNum].Selected ? 1 : 0);
  WriteDword(key, "ShowMemoFull", items[kItemShowMemoFull].Selected ? 1 : 0);

  // Empty, or "B3" typed for the default: the single byte B3h.
  const char* typed = items[kItemSeparator].Data;
  char separator[3] = {typed[0], typed[0] ? typed[1] : '\0', 0};
  if (typed[0] == 0 || ((typed[0] == 'B' || typed[0] == 'b') && typed[1] == '3')) {
    separator[0] = static_cast<char>(kDefaultExportSeparator);
    separator[1] = 0;
  }
  WriteText(key, "ExpSep", separator, static_cast<uint32_t>(std::strlen(separator) + 1));

  WriteDword(key, "AutoSave", items[kItemAutoSave].Selected ? 1 : 0);
  WriteDword(key, "IndexStale", items[kItemIndexStale].Selected ? 1 : 0);
  WriteDword(key, "IndexFlag", items[kItemIndexFlag].Selected ? 1 : 0);

  typed = items[kItemMaskChars].Data;
  char maskChars[3] = {'?', '%', 0};
  if (typed[0] != 0) {
    maskChars[0] = typed[0];
    maskChars[1] = typed[1] ? typed[1] : '%';
  }
  WriteText(key, "MaskChar", maskChars, 3);

  WriteLongText(key, "Colors", items[kItemColours].Data);
  WriteDword(key, "CodeTable", static_cast<uint32_t>(ChosenEntry(codeTables)));
  WriteLongText(key, "MemExt", items[kItemMemoList].Data);
}

// A warning box in place of the dialog: message 1, the reason, one button.
void ShowSettingsError(int reason) {
  char text[256];
  std::snprintf(text, sizeof text, "%s\n\n%s\n\n\x01\n%s", Msg(MErrorTitle), Msg(reason), Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Config",
                   reinterpret_cast<const char* const*>(items), 6, 1);
}

// Entry 0 the Windows conversion, then the host's tables by name; Items is
// null when the memory is refused.
FarList CodeTableList() {
  CharTableSet set;
  int count = 0;
  while (ReadHostTable(count, &set)) ++count;
  FarList list{count + 1, static_cast<FarListItem*>(RunAlloc(sizeof(FarListItem) * (count + 1)))};
  if (!list.Items) return list;
  std::snprintf(list.Items[0].Text, sizeof list.Items[0].Text, "%s", kWindowsEntry);
  for (int i = 1; i <= count; ++i)
    if (ReadHostTable(i - 1, &set)) std::memcpy(list.Items[i].Text, set.TableName, sizeof list.Items[i].Text - 1);
  return list;
}

}  // namespace

bool ConfigDialog() {
  // Before SetStartupInfo there is no host to show anything with.
  if (!hostInfo.Dialog || !hostInfo.Message) return false;
  FarList codeTables = CodeTableList();
  if (!codeTables.Items) {
    ShowSettingsError(MNoMemory);
    return false;
  }
  bool created = false;
  PlatRegKey key = PlatRegOpenKey(kSettingsKey, &created);
  if (!key) {
    RunFree(codeTables.Items);
    ShowSettingsError(MConfigKeyError);
    return false;
  }
  ShownSettings shown;
  std::strcpy(shown.memoList, kDefaultMemoList);
  if (!created) ReadShown(key, codeTables.ItemsNumber, shown);

  FarListItem codeDefaultEntries[2] = {};
  std::strcpy(codeDefaultEntries[0].Text, shown.codeTableEntry != 0 ? "Alt" : "Win");
  std::strcpy(codeDefaultEntries[1].Text, "Dos");
  FarList codeDefault{2, codeDefaultEntries};

  FarDialogItem items[kItemCount] = {};
  BuildItems(items, shown, codeDefault, codeTables);
  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, kDialogWidth, kDialogHeight, "Config",
                                       items, kItemCount);
  bool saved = closedOn == kItemSave;
  if (saved) WriteAll(key, items, codeDefault, codeTables);
  // The values reach the registry when the key closes: a failure there is
  // the save's, and nothing was stored.
  if (!PlatRegCloseKey(key) && saved) {
    ShowSettingsError(MCannotWrite);
    saved = false;
  }
  RunFree(codeTables.Items);
  return saved;
}
