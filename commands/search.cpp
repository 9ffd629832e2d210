// Text search (F7, Ctrl+F), the browse run's side of it: the dialog, the
// search job filled from the run's search area, options, columns, cursor and
// view, mark-all and unmark-all with their report and the window placed
// back onto the marks, and the report of a search.
#include "commands/search.h"

#include <cstdio>
#include <cstring>

#include "commands/condition.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/marks.h"
#include "screen/progress_meter.h"
#include "screen/title.h"
#include "screen/typed_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"

namespace {

enum SearchItem : int {
  kItemBox, kItemText, kItemInvert, kItemAllColumns, kItemCase, kItemWhole, kItemMaskLabel, kItemMasks,
  kItemFind, kItemMark, kItemUnmark, kItemCount
};

// The prepared key's length: in UTF-8 it may hold more bytes than the text
// has characters.
int KeyLength(const Browser& b) {
  return b.search.searchLength > 0 ? static_cast<int>(strnlen(b.search.searchKey, kTextMax - 1)) : 0;
}

// After unmarking in the marked-only view the window goes back onto marks.
void PlaceAfterUnmark(Browser& b, uint32_t cursorRecord, uint32_t firstMiss) {
  if (firstMiss == cursorRecord) return;
  uint32_t top = firstMiss;
  if (top == 0) top = cursorRecord > 1 ? LastMarkedFrom(b, cursorRecord - 1) : 0;
  if (top == 0) top = FirstMarkedFrom(b, 1);
  if (top == 0) return;
  b.rowMap[0] = top;
  b.cursorRow = 0;
}

}  // namespace

void PlaceRightButton(FarDialogItem& item, int right, int y, int message) {
  PlaceItem(item, DI_BUTTON, right - static_cast<int>(std::strlen(Msg(message))) - 5, y);
  SetItemText(item, Msg(message));
}

void PlaceWildcards(const Browser& b, FarDialogItem& line, FarDialogItem& label, int y) {
  PlaceLabel(label, 9, y, MWildcards);
  const char masks[3] = {b.search.maskChars[0], b.search.maskChars[1], 0};
  PlaceFixedEdit(line, 5, y, 7, masks);
}

void TakeWildcards(Browser& b, const FarDialogItem& line) {
  if (!line.Data[0]) return;
  b.search.maskChars[0] = line.Data[0];
  if (line.Data[1]) b.search.maskChars[1] = line.Data[1];
}

SearchAnswer SearchDialog(Browser& b) {
  const int w = b.screenWidth;
  const int right = w - 8;
  FarDialogItem items[kItemCount] = {};
  PlaceBox(items[kItemBox], 3, 1, right, 8, Msg(MSearchTitle));
  items[kItemBox].Flags = DIF_LEFTTEXT;
  char text[kTextMax];
  std::snprintf(text, sizeof text, "%.*s", kTextMax - 1, b.search.searchText);
  PlaceEdit(items[kItemText], 5, 2, right - 2, text, "SearchText");
  items[kItemText].Focus = 1;
  PlaceCheck(items[kItemInvert], 5, 3, MSearchInvert, (b.flags & SearchInvert) != 0);
  PlaceCheck(items[kItemAllColumns], 5, 4, MAllColumns, (b.flags & SearchAllColumns) != 0);
  PlaceCheck(items[kItemCase], 5, 5, MCaseSensitive, (b.flags & SearchCaseSensitive) != 0);
  PlaceCheck(items[kItemWhole], 5, 6, MWholeField, (b.flags & SearchWholeField) != 0);
  PlaceWildcards(b, items[kItemMasks], items[kItemMaskLabel], 7);
  PlaceRightButton(items[kItemFind], right, 5, MFind);
  items[kItemFind].DefaultButton = 1;
  PlaceRightButton(items[kItemMark], right, 6, MMarkAll);
  if (b.markedCount >= RecordCount(b)) items[kItemMark].Flags |= DIF_DISABLE;
  PlaceRightButton(items[kItemUnmark], right, 7, MUnmarkAll);
  if (b.markedCount == 0) items[kItemUnmark].Flags |= DIF_DISABLE;

  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, w - 4, 10, "Search", items, kItemCount);
  if (closedOn < kItemFind) return kSearchCancelled;

  TakeWildcards(b, items[kItemMasks]);
  b.search.matchStart = b.search.continueOffset = 0;
  const uint32_t options = SearchInvert | SearchAllColumns | SearchCaseSensitive | SearchWholeField;
  b.flags &= ~(options | ConditionSearch | ReplaceRunning);
  if (items[kItemInvert].Selected) b.flags |= SearchInvert;
  if (items[kItemAllColumns].Selected) b.flags |= SearchAllColumns;
  if (items[kItemCase].Selected) b.flags |= SearchCaseSensitive;
  if (items[kItemWhole].Selected) b.flags |= SearchWholeField;
  // A character the table's page lacks would match nothing, or any one.
  if (!TypedTextFits(b, items[kItemText].Data, nullptr)) return kSearchCancelled;
  std::snprintf(b.search.searchText, kTextMax, "%.*s", kTextMax - 1, items[kItemText].Data);
  b.search.searchLength = static_cast<int16_t>(std::strlen(b.search.searchText));
  if (b.search.searchLength == 0 && !(b.flags & SearchWholeField)) return kSearchCancelled;
  b.search.searchRunCount = static_cast<int16_t>(CountRunWildcards(b.search.searchText, b.search.maskChars[0], b.search.maskChars[1]));
  DrawTitle(b, kTitleIndicator);

  if (closedOn == kItemFind) return kSearchFind;
  if (closedOn == kItemUnmark) return kSearchUnmark;
  return EnsureMarkSet(b) ? kSearchMark : kSearchCancelled;
}

void FillSearchJob(Browser& b, uint16_t mode, SearchJob& job) {
  const SearchArea& s = b.search;
  const int length = KeyLength(b);
  std::memcpy(job.key, s.searchKey, static_cast<size_t>(length));
  job.key[length] = 0;
  job.keyLength = length;
  job.anyChar = s.maskChars[0];
  job.anyRun = s.maskChars[1];
  BuildUpperFold(b, job.fold);
  job.wholeField = (b.flags & SearchWholeField) != 0;
  job.invert = (b.flags & SearchInvert) != 0;
  job.conditions = (b.flags & ConditionSearch) ? &b.condition : nullptr;
  job.fieldCount = 0;
  job.current = -1;
  for (const ColumnDesc* c = ShownHead(b); c && job.fieldCount < kJobFieldsMax; c = c->next) {
    if (c == b.currentColumn) job.current = job.fieldCount;
    job.fields[job.fieldCount++] = c->fieldIndex;
  }
  job.allColumns = (b.flags & SearchAllColumns) != 0;
  job.cursor = CursorRecord(b);
  job.mode = mode;
  job.markedOnly = b.markedOnly != 0;
  job.replacing = (b.flags & ReplaceRunning) != 0;
  std::snprintf(job.replacement, sizeof job.replacement, "%.*s", kTextMax - 1, s.replaceText);
  job.match = {s.matchStart, s.matchLength, s.continueOffset};
}

void KeepMatch(Browser& b, const SearchJob& job) {
  b.search.matchStart = job.match.start;
  b.search.matchLength = job.match.length;
  b.search.continueOffset = job.match.resume;
}

uint32_t MarkMatches(Browser& b, bool mark) {
  if (!b.currentColumn || !EnsureMarkSet(b)) return 0;
  SearchJob job;
  FillSearchJob(b, kSearchAll, job);
  MarkSet marks = MarksOf(b);
  const JobProgress progress = ScreenJobProgress(b);
  const JobOutcome outcome = MarkMatching(b.table, marks, job, mark, &progress);
  EndProgress(b);
  b.markedCount = marks.count;
  KeepMatch(b, job);
  if (outcome.error != 0) ReportError(b, outcome.error);
  const auto count = static_cast<uint32_t>(outcome.count);
  SearchReport(b, count, job.stoppedAt);
  if (!mark && job.markedOnly && b.markedCount != 0 && count != 0) PlaceAfterUnmark(b, job.cursor, job.firstMiss);
  return count;
}

void SearchReport(Browser& b, uint32_t count, uint32_t stoppedAt) {
  ReportText report;
  BeginReport(report, b, Msg(MSearchTitle));
  AddReportLine(report, "");
  if (b.flags & ConditionSearch) {
    char line[kConditionLineSize];
    AddReportLine(report, "%s", ConditionLine(b, 0, line));
    if (b.condition.combinator != 0) {
      AddReportLine(report, "%s", CombinatorText(b.condition.combinator));
      AddReportLine(report, "%s", ConditionLine(b, 1, line));
    }
  } else {
    AddReportLine(report, "<<%.*s>>", kTextMax - 1, b.search.searchText);
  }
  if (count != 0) AddReportLine(report, "%s %lu.", Msg(MMarkedReport), static_cast<unsigned long>(count));
  else AddReportLine(report, "%s.", Msg(MNothingFound));
  if (stoppedAt != 0) {
    char stopped[160];
    std::snprintf(stopped, sizeof stopped, Msg(MSearchStopped), static_cast<unsigned long>(stoppedAt),
                  static_cast<unsigned long>(RecordCount(b)));
    AddReportLine(report, "%s.", stopped);
  }
  AddReportLine(report, "");
  ShowReport(report, "Status");
}
