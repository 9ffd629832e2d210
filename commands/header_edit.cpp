// Shift+F2: the header editor. Only the lines the user changed are read
// back. The version and the flags byte are two hexadecimal digits each; the last-update date is a fixed line with the
// mask "99/99/9999", read at the positions that mask gives (day, month,
// year), whatever the configured date format. A value that does not read,
// an emptied byte line, or a year outside 1900 ... 2155 (the year byte holds
// year - 1900, or its last two digits where the table writes it so) keeps
// the old value. A header that cannot be written is reported as error 2 and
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

#include "engine/field_forms.h"
#include "engine/number_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

enum HeaderItem : int {
  kItemBox, kItemVersionLabel, kItemVersion, kItemDateLabel, kItemDate, kItemFlagsLabel, kItemFlags,
  kItemRule, kItemSave, kItemCancel, kItemCount,
};

constexpr char kDateMask[] = "99/99/9999";
constexpr int64_t kUnread = 300;  // above any byte
constexpr int kFirstYear = 1900, kLastYear = 1900 + 255;

// Two hexadecimal digits as a byte; false for an empty line or a bad digit.
bool ReadByte(const char* data, uint8_t* out) {
  char text[3] = {data[0], data[0] ? data[1] : '\0', '\0'};
  if (hostFunctions.Trim) hostFunctions.Trim(text);
  if (text[0] == '\0') return false;
  const int64_t v = ParseHex(text, kUnread);
  if (v < 0 || v > 255) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

// The number at [start, start + n) of the date line.
int64_t DatePart(const char* line, size_t start, size_t n, int64_t fallback) {
  char part[8] = {};
  const size_t length = std::strlen(line);
  for (size_t i = 0; i < n && start + i < length; ++i) part[i] = line[start + i];
  return ParseScaledNumber(part, 0, fallback);
}

bool ApplyDate(DbfHeader& h, uint8_t layout, const char* line) {
  const int64_t day = DatePart(line, 0, 2, kUnread);
  const int64_t month = DatePart(line, 3, 2, kUnread);
  const int64_t year = DatePart(line, 6, 4, -1);
  if (day < 0 || day > 255 || month < 0 || month > 255 || year < kFirstYear || year > kLastYear) return false;
  h.updateDay = static_cast<uint8_t>(day);
  h.updateMonth = static_cast<uint8_t>(month);
  h.updateYear = YearByte(h, layout, static_cast<int>(year));
  return true;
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
  if (hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, 44, 9, "Edit", items, kItemCount) != kItemSave)
    return kCommandNothing;

  const auto edited = [&items](int item, const char* shown) { return std::strcmp(items[item].Data, shown) != 0; };
  const bool newVersion = edited(kItemVersion, version) && ReadByte(items[kItemVersion].Data, &h.version);
  bool changed = newVersion;
  if (edited(kItemFlags, flags)) changed |= ReadByte(items[kItemFlags].Data, &h.tableFlags);
  if (edited(kItemDate, date)) changed |= ApplyDate(h, b.table.layout, items[kItemDate].Data);
  if (!changed) return kCommandNothing;
  // Some forms follow the version byte (a standard B is a double only in a
  // Visual FoxPro table): the fields read by the new one from now on.
  if (newVersion) ClassifyFields(b.table);
  b.table.headerChanged |= kHeaderEdited;
  FlushHeader(b.table);
  if (b.table.headerChanged) ReportError(b, kErrRecord);
  return newVersion ? kCommandChanged : kCommandNothing;
}
