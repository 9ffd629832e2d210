// Replace on the browse run: the dialog, the question before each
// replacement with its preview, the confirmed replacement stored and
// written, the unconfirmed run as a job filled from the run, and the count
// report. A write another program's work refused (a lock, a value it
// changed, records it removed) is said by its own message naming the
// record; the caller shows the table again.
#include "commands/replace.h"

#include <cstdio>
#include <cstring>

#include "commands/edit_notice.h"
#include "commands/search.h"
#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "screen/title.h"
#include "screen/typed_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"

namespace {

// The buttons in the order they are drawn, top to bottom, so that Tab from
// the wildcard line goes to them in that order.
enum ReplaceItem : int {
  kItemBox, kItemSearchLabel, kItemSearch, kItemReplaceLabel, kItemReplace, kItemAllColumns, kItemCase,
  kItemWhole, kItemConfirm, kItemMaskLabel, kItemMasks, kItemMarked, kItemUnmarked, kItemAll, kItemCount
};
enum ConfirmItem : int { kConfirmText, kConfirmYes, kConfirmNo, kConfirmAll, kConfirmPreview, kConfirmCount };

int Length(const char* text) { return static_cast<int>(strnlen(text, kTextMax - 1)); }

bool DateColumnInReach(Browser& b) {
  if (!(b.flags & SearchAllColumns)) return b.currentColumn && IsDateForm(CurrentFieldForm(b));
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    SelectField(b, *c);
    if (b.table.currentField && IsDateForm(b.table.currentField->form)) return true;
  }
  return false;
}

// A letter without modifiers, upper-cased by the host's rule.
int UpperLetter(HostLong key) {
  if (key < 0x21 || key > 0xFF) return 0;
  return hostFunctions.LUpper ? static_cast<int>(hostFunctions.LUpper(static_cast<unsigned>(key))) : static_cast<int>(key);
}

// The button a letter answers: Y, N, A, or the initial of the button's text
// in the language in use.
int ButtonOfLetter(int letter) {
  constexpr struct { int item; char latin; int message; } kButtons[] = {
      {kConfirmYes, 'Y', MYes}, {kConfirmNo, 'N', MNo}, {kConfirmAll, 'A', MAll}};
  for (const auto& button : kButtons) {
    const char* text = Msg(button.message);
    if (letter == button.latin || (text[0] && letter == UpperLetter(static_cast<uint8_t>(text[0]))))
      return button.item;
  }
  return -1;
}

// The question takes its answers from the keyboard's letters as well.
HostLong HOST_API ConfirmProc(HANDLE dialog, int message, int param1, HostLong param2) {
  if (message == DN_KEY) {
    const int item = ButtonOfLetter(UpperLetter(param2));
    if (item >= 0) {
      SendDlg(dialog, DM_CLOSE, item, 0);
      return 1;
    }
  }
  return hostInfo.DefDlgProc(dialog, message, param1, param2);
}

// The records a run in the mode visits.
uint32_t RecordsVisited(const Browser& b, uint16_t mode) {
  const uint32_t n = RecordCount(b);
  const uint32_t marked = b.markedCount < n ? b.markedCount : n;
  if (b.markedOnly) return mode == kSearchUnmarked ? 0 : marked;
  if (mode == kSearchMarked) return marked;
  return mode == kSearchUnmarked ? n - marked : n;
}

}  // namespace

uint16_t ReplaceDialog(Browser& b) {
  const int w = b.screenWidth;
  const int right = w - 8;
  SearchArea& s = b.search;
  FarDialogItem items[kItemCount] = {};
  PlaceBox(items[kItemBox], 3, 1, right, 11, Msg(MReplaceTitle));
  PlaceLabel(items[kItemSearchLabel], 5, 2, MReplaceSearchLabel);
  char text[kTextMax];
  std::snprintf(text, sizeof text, "%.*s", kTextMax - 1, s.searchText);
  PlaceEdit(items[kItemSearch], 5, 3, right - 2, text, "SearchText");
  items[kItemSearch].Focus = 1;
  PlaceLabel(items[kItemReplaceLabel], 5, 4, MReplaceWithLabel);
  PlaceEdit(items[kItemReplace], 5, 5, right - 2, "", "ReplaceText");
  items[kItemReplace].Focus = 1;
  PlaceCheck(items[kItemAllColumns], 5, 6, MAllColumns, (b.flags & SearchAllColumns) != 0);
  PlaceCheck(items[kItemCase], 5, 7, MCaseSensitive, (b.flags & SearchCaseSensitive) != 0);
  PlaceCheck(items[kItemWhole], 5, 8, MWholeField, (b.flags & SearchWholeField) != 0);
  PlaceCheck(items[kItemConfirm], 5, 9, MConfirmEach, (b.flags & ReplaceConfirm) != 0);
  PlaceWildcards(b, items[kItemMasks], items[kItemMaskLabel], 10);
  PlaceRightButton(items[kItemMarked], right, 6, MReplaceMarked);
  if (b.markedCount == 0) items[kItemMarked].Flags |= DIF_DISABLE;
  PlaceRightButton(items[kItemUnmarked], right, 8, MReplaceUnmarked);
  if (b.markedCount >= RecordCount(b) || b.markedOnly) items[kItemUnmarked].Flags |= DIF_DISABLE;
  PlaceRightButton(items[kItemAll], right, 10, MReplaceAll);
  items[kItemAll].DefaultButton = 1;

  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, w - 4, 13, "Search", items, kItemCount);
  b.flags &= ~ReplaceRunning;
  s.matchStart = s.continueOffset = 0;
  if (closedOn <= kItemMasks) return 0;

  if (!TypedTextFits(b, items[kItemSearch].Data, nullptr) || !TypedTextFits(b, items[kItemReplace].Data, nullptr))
    return 0;
  const uint32_t options = SearchAllColumns | SearchCaseSensitive | SearchWholeField | ReplaceConfirm;
  b.flags &= ~(options | ConditionSearch);
  if (items[kItemAllColumns].Selected) b.flags |= SearchAllColumns;
  if (items[kItemCase].Selected) b.flags |= SearchCaseSensitive;
  if (items[kItemWhole].Selected) b.flags |= SearchWholeField;
  if (items[kItemConfirm].Selected) b.flags |= ReplaceConfirm;
  std::snprintf(s.searchText, kTextMax, "%.*s", kTextMax - 1, items[kItemSearch].Data);
  std::snprintf(s.replaceText, kTextMax, "%.*s", kTextMax - 1, items[kItemReplace].Data);
  TakeWildcards(b, items[kItemMasks]);
  s.searchLength = static_cast<int16_t>(Length(s.searchText));
  if (s.searchLength == 0) return 0;
  s.searchRunCount = static_cast<int16_t>(CountRunWildcards(s.searchText, s.maskChars[0], s.maskChars[1]));
  s.replaceRunCount = static_cast<int16_t>(CountRunWildcards(s.replaceText, s.maskChars[0], s.maskChars[1]));
  if (Length(s.replaceText) != s.searchLength && DateColumnInReach(b)) {
    ReportError(b, kErrDateLength);
    return 0;
  }
  b.flags |= ReplaceRunning;
  DrawTitle(b, kTitleIndicator);
  if (b.flags & TableCodePage) FromDisplay(b, s.replaceText, kTextMax);
  switch (closedOn) {
    case kItemUnmarked: return kSearchUnmarked;
    case kItemMarked: return kSearchMarked;
    default: return kSearchAll;
  }
}

StoredReplacement StoreReplacement(Browser& b) {
  SearchJob job;
  FillSearchJob(b, kSearchAll, job);
  const int code = PutReplacement(b.table, job);
  KeepMatch(b, job);
  if (code != kStoreDone) {
    // The match's column is the current one: the search brought it there.
    EditNotice(RefusalMessage(code), b.currentColumn ? b.currentColumn->title : nullptr);
    return kReplacementRefused;
  }
  // A failed write has the engine forget the buffer, which holds text the
  // file does not: the next command reads the record again.
  const uint32_t record = b.table.bufferedRecord;
  const int written = WriteRecord(b.table);
  if (written == kRecordOk) return kReplacementWritten;
  ReportRecordFailure(b, written, record, kErrRecord);
  return kReplacementFailed;
}

// The offset for a match the user leaves alone: past the match, and by one character when it is
// empty.
int SkipOffset(const Browser& b) { return b.search.matchLength > 1 ? b.search.matchLength : 1; }

ReplaceChoice ConfirmReplace(Browser& b) {
  const int w = b.screenWidth;
  FarDialogItem items[kConfirmCount] = {};
  PlaceLabel(items[kConfirmText], 1, 0, MReplaceQuestion);
  const int l57 = static_cast<int>(std::strlen(Msg(MReplaceQuestion)));
  const int l85 = static_cast<int>(std::strlen(Msg(MYes)));
  const int l86 = static_cast<int>(std::strlen(Msg(MNo)));
  const int l87 = static_cast<int>(std::strlen(Msg(MAll)));
  const int yes = l57 + 2, no = yes + l85 + 6, all = no + l86 + 6;
  PlaceItem(items[kConfirmYes], DI_BUTTON, yes, 0);
  SetItemText(items[kConfirmYes], Msg(MYes));
  PlaceItem(items[kConfirmNo], DI_BUTTON, no, 0);
  SetItemText(items[kConfirmNo], Msg(MNo));
  PlaceItem(items[kConfirmAll], DI_BUTTON, all, 0);
  SetItemText(items[kConfirmAll], Msg(MAll));

  SearchJob job;
  FillSearchJob(b, kSearchAll, job);
  char text[kReplaceBufferSize];
  BuildReplacement(b.table, job, text);
  if ((b.flags & TableCodePage) && IsTextField(b.table)) ToDisplay(b, text);
  // The preview is centred right of the buttons, one cell wider than its
  // text so that the line's cursor never scrolls the text's start away.
  const int a = all + l87 + 5;
  const int room = w - a - 1;
  const int length = static_cast<int>(std::strlen(text));
  int p = length < room ? length : room;
  if (p < 0) p = 0;
  const int x1 = a + (room - p) / 2;
  text[p] = 0;
  PlaceFixedEdit(items[kConfirmPreview], x1, 0, x1 + p, text);
  if (p == 0) items[kConfirmPreview].Flags |= DIF_HIDDEN;

  const int closedOn = hostInfo.DialogEx(hostInfo.ModuleNumber, 0, b.bottomRow, w - 1, b.bottomRow, "Edit", items,
                                         kConfirmCount, 0, FDLG_SMALLDIALOG, ConfirmProc, 0);
  switch (closedOn) {
    case kConfirmYes: return kReplaceThis;
    case kConfirmNo: return kReplaceSkip;
    case kConfirmAll: return kReplaceRest;
    default: return kReplaceCancel;
  }
}

bool UnaskedRunConfirmed(Browser& b, uint16_t mode) {
  if (!(b.flags & SearchAllColumns)) return true;
  ReportText question;
  BeginReport(question, b, Msg(MReplaceTitle));
  AddReportLine(question, Msg(MReplaceVisits), static_cast<unsigned long>(RecordsVisited(b, mode)));
  return AskReport(question, MReplaceTitle, MCancel, "Search") == 0;
}

void ReplaceAll(Browser& b, uint16_t mode, uint32_t count, uint32_t refused) {
  SearchJob job;
  FillSearchJob(b, mode, job);
  const JobProgress progress = ScreenJobProgress(b);
  const JobOutcome outcome = ReplaceMatches(b.table, MarksOf(b), job, count != 0 || refused != 0, &progress);
  EndProgress(b);
  KeepMatch(b, job);
  if (job.failedRecord != 0) ReportRecordFailure(b, job.failedWrite, job.failedRecord, outcome.error);
  else if (outcome.error != 0) ReportError(b, outcome.error);
  // A run refused before it began has nothing to count but the confirmed
  // replacements and refusals before it.
  if (outcome.code != kJobRefused || count != 0 || refused != 0)
    ReplaceReport(b, count + static_cast<uint32_t>(outcome.count), refused + static_cast<uint32_t>(job.refused));
}

void ReplaceReport(Browser& b, uint32_t count, uint32_t refused) {
  ReportText report;
  BeginReport(report, b, Msg(MReplaceTitle));
  AddReportLine(report, "");
  char refusals[160] = "";
  if (refused != 0)
    std::snprintf(refusals, sizeof refusals, ", %lu %s", static_cast<unsigned long>(refused), Msg(MReplaceRefused));
  AddReportLine(report, "%lu %s%s", static_cast<unsigned long>(count), Msg(count == 1 ? MReplaceMadeOne : MReplaceCount),
                refusals);
  AddReportLine(report, "");
  ShowReport(report, "Status");
}
