// Shift+F2: the header editor. Only the lines the user changed are read
// back. The version and the flags byte are two hexadecimal digits each; the last-update date is a fixed line with the
// mask "99/99/9999", read at the positions that mask gives (day, month,
// year), whatever the configured date format. An emptied byte line keeps the
// old byte; a byte line that is not two hexadecimal digits, or a date that
// is none or lies outside 1900 ... 2155 (the year byte holds year - 1900, or
// its last two digits where the table writes it so), is said and the dialog
// shows again with what was typed. A new version byte without a memo file on
// a table with memo fields is stored only when the user says so after the
// warning. A header that cannot be written is reported as error 2 and
// stays marked changed for the next try at close. A new version byte takes
// effect at once: the fields' forms follow it.
//
// Invariant (the crash tests cite it):
//  HE1. A confirmed change writes the 32-byte header image once (D3) and
//       nothing else: a crash leaves the old header or the new one whole,
//       the descriptors and records untouched.
#include "commands/header_edit.h"

#include <cstdio>
#include <cstring>

#include "commands/edit_notice.h"
#include "engine/field_forms.h"
#include "engine/memo_file.h"
#include "engine/typed_values.h"
#include "engine/number_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"

namespace {

enum HeaderItem : int {
  kItemBox, kItemVersionLabel, kItemVersion, kItemDateLabel, kItemDate, kItemFlagsLabel, kItemFlags,
  kItemRule, kItemSave, kItemCancel, kItemCount,
};

constexpr char kDateMask[] = "99/99/9999";
// The compiled dd/mm/yyyy the date line is read through.
constexpr uint8_t kHeaderDateMask[kCompiledMaskSize] = {kMaskToken, 0x02, '/', kMaskToken, 0x12, '/',
                                                        kMaskToken, 0x24, 0};
constexpr int64_t kUnread = 300;  // above any byte
constexpr int kFirstYear = 1900, kLastYear = 1900 + 255;

// What a typed byte line gives.
enum ByteLine { kByteEmpty, kByteRead, kByteBad };

// Two hexadecimal digits as a byte.
ByteLine ReadByte(const char* data, uint8_t* out) {
  char text[3] = {data[0], data[0] ? data[1] : '\0', '\0'};
  if (hostFunctions.Trim) hostFunctions.Trim(text);
  if (text[0] == '\0') return kByteEmpty;
  const int64_t v = ParseHex(text, kUnread);
  if (v < 0 || v > 255) return kByteBad;
  *out = static_cast<uint8_t>(v);
  return kByteRead;
}

// The typed date as day, month and year; false when it names no date of
// the years the header holds.
bool ReadDate(const char* line, DateTimeParts* st) {
  *st = DateTimeParts{};
  if (ScanMaskedDateTime(line, kHeaderDateMask, st) != kStoreDone) return false;
  return st->year >= kFirstYear && st->year <= kLastYear;
}

bool HasMemoFields(const DbfTable& t) {
  for (const FieldDesc* f = t.firstField; f; f = f->next)
    if (IsReferenceForm(f->form)) return true;
  return false;
}

// The new version byte hides the memos of a table that has memo fields:
// stored only when the user says so.
bool MemosKeptOrDropped(Browser& b, uint8_t version) {
  if (MemoKindOfVersion(version) >= 0 || MemoKindOfVersion(b.table.header.version) < 0 || !HasMemoFields(b.table))
    return true;
  ReportText question;
  BeginReport(question, b, Msg(MEditTitle));
  AddReportLine(question, Msg(MHeaderHidesMemos), version);
  AddReportLine(question, "%s", Msg(MStoreAnyway));
  return AskReport(question, MYes, MNo, "Edit", true) == 0;
}

}  // namespace

CommandResult EditHeader(Browser& b) {
  DbfHeader& h = b.table.header;
  FarDialogItem items[kItemCount] = {};
  char version[4], date[16], flags[4];
  std::snprintf(version, sizeof version, "%02X", h.version);
  // Day and month bytes above 99 would shift the fixed positions; they are
  // shown cut to two digits and kept unless the line is changed.
  std::snprintf(date, sizeof date, "%02u/%02u/%04u", h.updateDay % 100u, h.updateMonth % 100u,
                static_cast<unsigned>(UpdateYear(h, b.table.layout)));
  std::snprintf(flags, sizeof flags, "%02X", h.tableFlags);
  PlaceBox(items[kItemBox], 3, 1, 40, 7, Msg(MEditTitle));
  PlaceLabel(items[kItemVersionLabel], 6, 2, MInfoVersion);
  PlaceFixedEdit(items[kItemVersion], 36, 2, 37, version);
  items[kItemVersion].Focus = 1;
  PlaceLabel(items[kItemDateLabel], 6, 3, MInfoUpdate);
  PlaceFixedEdit(items[kItemDate], 28, 3, 37, date, kDateMask);
  PlaceLabel(items[kItemFlagsLabel], 6, 4, MInfoFlags);
  PlaceFixedEdit(items[kItemFlags], 36, 4, 37, flags);
  PlaceRule(items[kItemRule], 5);
  PlaceButton(items[kItemSave], 6, MSave, true);
  PlaceButton(items[kItemCancel], 6, MCancel);
  const auto edited = [&items](int item, const char* shown) { return std::strcmp(items[item].Data, shown) != 0; };

  // Until every changed line reads, or the dialog is left.
  uint8_t newVersion = h.version, newFlags = h.tableFlags;
  ByteLine versionLine = kByteEmpty, flagsLine = kByteEmpty;
  bool dateEdited = false;
  DateTimeParts st;
  for (;;) {
    if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 44, 9, "Edit", items, kItemCount) != kItemSave)
      return kCommandNothing;
    versionLine = edited(kItemVersion, version) ? ReadByte(items[kItemVersion].Data, &newVersion) : kByteEmpty;
    flagsLine = edited(kItemFlags, flags) ? ReadByte(items[kItemFlags].Data, &newFlags) : kByteEmpty;
    dateEdited = edited(kItemDate, date);
    if (versionLine == kByteBad || flagsLine == kByteBad) {
      EditNotice(MHeaderNotHex, Msg(versionLine == kByteBad ? MInfoVersion : MInfoFlags));
      continue;
    }
    if (dateEdited && !ReadDate(items[kItemDate].Data, &st)) {
      EditNotice(MNotDateTime, Msg(MInfoUpdate));
      continue;
    }
    if (versionLine == kByteRead && !MemosKeptOrDropped(b, newVersion)) continue;
    break;
  }

  const bool versionChanged = versionLine == kByteRead;
  bool changed = versionChanged || flagsLine == kByteRead || dateEdited;
  if (!changed) return kCommandNothing;
  h.version = newVersion;
  h.tableFlags = newFlags;
  if (dateEdited) {
    h.updateDay = static_cast<uint8_t>(st.day);
    h.updateMonth = static_cast<uint8_t>(st.month);
    h.updateYear = YearByte(h, b.table.layout, st.year);
  }
  // Some forms follow the version byte (a standard B is a double only in a
  // Visual FoxPro table): the fields read by the new one from now on.
  if (versionChanged) ClassifyFields(b.table);
  b.table.headerChanged |= kHeaderEdited;
  FlushHeader(b.table);
  if (b.table.headerChanged) ReportError(b, kErrRecord);
  return versionChanged ? kCommandChanged : kCommandNothing;
}
