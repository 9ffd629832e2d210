// Replace. The new text is built on the field's edit text in a buffer wide
// enough for the longest expansion (511 characters of text with a match
// widened to 255) and cut only where the field itself stops it, when stored.
#include "commands/replace.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "commands/report_text.h"
#include "commands/search.h"
#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"

namespace {

// The three buttons come last, directly after the wildcard line, because ReplaceDialog subtracts
// kItemMasks from the closing item to get its answer. An item inserted between them changes the
// mode handed to ReplaceAll.
enum ReplaceItem : int {
  kItemBox, kItemSearchLabel, kItemSearch, kItemReplaceLabel, kItemReplace, kItemAllColumns, kItemCase,
  kItemWhole, kItemConfirm, kItemMaskLabel, kItemMasks, kItemUnmarked, kItemMarked, kItemAll, kItemCount
};
enum ConfirmItem : int { kConfirmText, kConfirmYes, kConfirmNo, kConfirmAll, kConfirmPreview, kConfirmCount };

// The second wildcard character stands for a run only when it is set and differs from the first;
// otherwise the two could not be told apart in a text.
bool RunsCount(const Browser& b) { return b.search.maskChars[1] != 0 && b.search.maskChars[1] != b.search.maskChars[0]; }

int CountOf(const char* text, char c) {
  int count = 0;
  for (; *text; ++text)
    if (*text == c) ++count;
  return count;
}

int Length(const char* text) { return static_cast<int>(strnlen(text, kTextMax - 1)); }

// With all columns searched, each shown column is selected in turn to learn its type, so the
// selected field is afterwards the one where the walk stopped.
bool DateColumnInReach(Browser& b) {
  if (!(b.flags & SearchAllColumns)) return b.currentColumn && (CurrentFieldType(b) == 'D' || CurrentFieldType(b) == 'T');
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    SelectField(b, *c);
    const uint8_t type = b.table.currentField ? b.table.currentField->type : 0;
    if (type == 'D' || type == 'T') return true;
  }
  return false;
}

HostLong HOST_API PassOn(HANDLE dialog, int message, int param1, HostLong param2) {
  return hostInfo.DefDlgProc(dialog, message, param1, param2);
}

bool Replaceable(const FieldDesc& f) {
  switch (f.type) {
    // A memo reference's "#block" text is a block number: replacing in it
    // would point the record at another record's memo.
    case 'M': case 'G': case 'P': case '0': case 'Y': return false;
    // Eight bytes hold a date-time in binary form, while other lengths hold it as text that can be
    // edited in place.
    case 'T': return f.length != 8;
    default: return true;
  }
}

}  // namespace

bool FieldTakesReplacement(const DbfTable& table) {
  if (!table.currentField || !Replaceable(*table.currentField)) return false;
  char text[kFieldTextSize];
  // The limit protects the callers of BuildReplacement, which takes the field's text apart in
  // arrays of kEditTextSize bytes.
  return FieldText(table, text, false) < kEditTextSize;
}

// Answers 0 when nothing is to be done (cancelled, empty search text, refused length), else 1 for
// unmarked, 2 for marked and 3 for all records. The options and texts are kept in the browser even
// when the text is then refused.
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
  PlaceRightButton(items[kItemUnmarked], right, 8, MReplaceUnmarked);
  // No unmarked record can be reached when every record is marked or only marked ones are shown.
  if (b.markedCount >= RecordCount(b) || b.markedOnly) items[kItemUnmarked].Flags |= DIF_DISABLE;
  PlaceRightButton(items[kItemMarked], right, 6, MReplaceMarked);
  if (b.markedCount == 0) items[kItemMarked].Flags |= DIF_DISABLE;
  PlaceRightButton(items[kItemAll], right, 10, MReplaceAll);
  items[kItemAll].DefaultButton = 1;

  const int closedOn = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, w - 4, 13, "Search", items, kItemCount);
  // Cleared before the answer is looked at, so that cancelling the dialog also ends a replace run
  // begun earlier.
  b.flags &= ~ReplaceRunning;
  s.matchStart = s.continueOffset = 0;
  // Only the three buttons lie above kItemMasks; Esc gives a negative number and ends here as
  // well.
  if (closedOn <= kItemMasks) return 0;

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
  const bool runs = RunsCount(b);
  // BuildReplacement treats a run character in the replacement as a place for kept text, so the
  // counts are 0 when runs do not apply and the character is then an ordinary one.
  s.searchRunCount = static_cast<int16_t>(runs ? CountOf(s.searchText, s.maskChars[1]) : 0);
  s.replaceRunCount = static_cast<int16_t>(runs ? CountOf(s.replaceText, s.maskChars[1]) : 0);
  // A date's text has fixed positions, and a replacement of another length would shift the digits
  // behind it: 2023 may become 2024 but not 24. Wildcards count as one character each, and one
  // date column in reach refuses the whole command.
  if (Length(s.replaceText) != s.searchLength && DateColumnInReach(b)) {
    ReportError(b, kErrDateLength);
    return 0;
  }
  b.flags |= ReplaceRunning;
  DrawTitle(b, kTitleIndicator);
  // The replacement is spliced into text in the table's code page, so it is converted once here,
  // after its length has been checked as typed.
  if (b.flags & TableCodePage) FromDisplay(b, s.replaceText, nullptr);
  return static_cast<uint16_t>(closedOn - kItemMasks);
}

// Needs a buffer of kReplaceBufferSize bytes and a current match in the search area. Fills the
// buffer with the whole new field text and answers the length of the expanded replacement; the
// buffered record is not changed. Wildcards keep matched characters by position: with '*' as the
// run character, "x*y" on the match "abcd" gives "xbcy".
int BuildReplacement(Browser& b, char* buffer) {
  const SearchArea& s = b.search;
  const int n = static_cast<int>(FieldEditText(b.table, buffer));
  // Start and length are held inside the text the field has now, so the copies below cannot leave
  // it even when the match was found in a longer text.
  const int m = s.matchStart < 0 ? 0 : (s.matchStart > n ? n : s.matchStart);
  const int k = s.matchLength < 0 ? 0 : (s.matchLength > n - m ? n - m : s.matchLength);
  const char* replacement = s.replaceText;
  const int c = Length(replacement);
  const char anyChar = s.maskChars[0];
  const char anyRun = RunsCount(b) ? s.maskChars[1] : 0;
  const int q = anyRun ? CountOf(replacement, anyRun) : 0;
  const int l = c - q;
  // A replacement made of run characters alone keeps the match as it is; the buffer already holds
  // the unchanged text.
  if (l == 0 && q > 0) return k;

  // The matched characters, then the text after the match, kept aside.
  char matched[kEditTextSize];
  char after[kEditTextSize];
  std::memcpy(matched, buffer + m, static_cast<size_t>(k));
  // The added byte takes the terminator along, which ends the copy loop further down.
  std::memcpy(after, buffer + m + k, static_cast<size_t>(n - m - k) + 1);
  // The matched characters not used up by the l other characters are shared among the run
  // characters, the first ones getting one more: 5 extra for 2 runs become 3 and 2. A match
  // shorter than l leaves the runs empty.
  const int extra = k > l ? k - l : 0;
  int out = m;
  int i = 0;  // position in the expansion
  int run = 0;
  const int last = kReplaceBufferSize - 1;
  for (int j = 0; j < c; ++j) {
    const char r = replacement[j];
    const int copies = r == anyRun ? extra / q + (run++ < extra % q ? 1 : 0) : 1;
    for (int copy = 0; copy < copies; ++copy, ++i) {
      const bool keep = r == anyRun || r == anyChar;
      const char ch = keep ? (i < k ? matched[i] : ' ') : r;
      // Characters past the buffer's end are dropped, but i still counts them, so the answer is
      // the full length of the expansion.
      if (out < last) buffer[out++] = ch;
    }
  }
  for (const char* p = after; *p && out < last; ++p) buffer[out++] = *p;
  buffer[out] = 0;
  return i;
}

namespace {

// Stores the replacement for the current match into the buffered record, not
// yet into the file, and sets continueOffset to where the run resumes (E1).
void PutReplacement(Browser& b) {
  SearchArea& s = b.search;
  char before[kEditTextSize];
  const size_t oldLength = FieldEditText(b.table, before);
  char text[kReplaceBufferSize];
  const int n = BuildReplacement(b, text);
  SetFieldText(b.table, text);
  // The text is read back because the field may store less than it was given; only the stored text
  // shows whether anything changed.
  char now[kEditTextSize];
  const size_t newLength = FieldEditText(b.table, now);
  // E1: the text moved on, or the run steps past the match.
  const bool advanced = std::strcmp(before, now) != 0 && (n > 0 || newLength < oldLength);
  // A match replaced by nothing gives offset 0 when the text has closed up over it, so the search
  // resumes at the same place and finds what moved there.
  int offset = n;
  if (!advanced) {
    offset = n > s.matchLength ? n : s.matchLength;
    // The step is at least one character, since an empty match left unchanged would otherwise be
    // found again without end in the loop of ReplaceAll.
    if (offset < 1) offset = 1;
  }
  s.continueOffset = static_cast<int16_t>(offset);
}

}  // namespace

// Writes the record after a single replacement, whereas ReplaceAll calls PutReplacement itself to
// write once for all matches of a record. The answer is the engine's code, and reporting it is
// left to the caller.
int StoreReplacement(Browser& b) {
  PutReplacement(b);
  // A failed write has the engine forget the buffer, which holds text the
  // file does not: the next command reads the record again.
  return WriteRecord(b.table);
}

// The offset for a match the user leaves alone: past the match, and by one character when it is
// empty.
int SkipOffset(const Browser& b) { return b.search.matchLength > 1 ? b.search.matchLength : 1; }

// Asks in a dialog of one row at the bottom of the screen and shows how the field would read.
// Nothing is stored here, whatever the answer.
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

  char text[kReplaceBufferSize];
  BuildReplacement(b, text);
  // The built text is in the table's code page and is converted for viewing only; the later store
  // builds its own copy.
  if ((b.flags & TableCodePage) && IsTextField(b.table)) ToDisplay(b, text, nullptr);
  // The preview is centred right of the buttons, one cell wider than its
  // text so that the line's cursor never scrolls the text's start away.
  const int a = all + l87 + 5;
  const int room = w - a - 1;
  const int length = static_cast<int>(std::strlen(text));
  int p = length < room ? length : room;
  // On a narrow screen the buttons can leave no room at all. The width then becomes 0, which
  // empties the text and hides the preview.
  if (p < 0) p = 0;
  // With a at 40 and a screen 80 wide, room is 39; a text of 10 characters starts at 54 and its
  // line ends at 64, which is 11 cells.
  const int x1 = a + (room - p) / 2;
  text[p] = 0;
  PlaceFixedEdit(items[kConfirmPreview], x1, 0, x1 + p, text);
  if (p == 0) items[kConfirmPreview].Flags |= DIF_HIDDEN;

  const int closedOn = hostInfo.DialogEx(hostInfo.ModuleNumber, 0, b.bottomRow, w - 1, b.bottomRow, "Edit", items,
                                         kConfirmCount, 0, FDLG_SMALLDIALOG, PassOn, 0);
  switch (closedOn) {
    case kConfirmYes: return kReplaceThis;
    case kConfirmNo: return kReplaceSkip;
    case kConfirmAll: return kReplaceRest;
    // Esc and any other way of closing count as cancelling the run.
    default: return kReplaceCancel;
  }
}

// Replaces without asking. A count other than 0 is the number of replacements already made: the
// walk then goes on at the cursor's record and current column and adds to it. With 0 it starts at
// record 1.
void ReplaceAll(Browser& b, uint16_t mode, uint32_t count) {
  SearchArea& s = b.search;
  ColumnDesc* current = b.currentColumn;
  const bool allColumns = (b.flags & SearchAllColumns) != 0;
  const uint32_t n = RecordCount(b);
  uint32_t r = count != 0 ? CursorRecord(b) : 1;
  const ColumnDesc* first = count != 0 ? current : allColumns ? ShownHead(b) : current;
  s.continueOffset = 0;
  // A fresh walk from record 1 starts every field at its first character.
  if (count == 0) s.matchStart = 0;
  TextSearch t;
  PrepareTextSearch(b, &t);
  bool failed = false;
  // Without a current column no record is visited, yet the report still appears, as it does after
  // an error.
  for (; current && !failed && r >= 1 && r <= n; ++r) {
    if (b.markedOnly) {
      if (mode == kSearchUnmarked || !EnsureMarkSet(b)) break;
      // Jumps straight to the next marked record, r itself included, and 0 means that none is
      // left.
      r = FirstMarkedFrom(b, r);
      if (r == 0) break;
    } else if ((mode == kSearchMarked && !IsMarked(b, r)) || (mode == kSearchUnmarked && IsMarked(b, r))) {
      continue;
    }
    if (ReadRecord(b.table, r) != kRecordOk) {
      ReportError(b, kErrRecord);
      break;
    }
    // E3: every match of the record is replaced in the buffer, then the
    // record is written once.
    uint32_t replaced = 0;
    // With a single column the step gives null, so the loop runs once. Every replacement changes
    // the buffered text, and MatchField is asked again until the field holds no further match.
    for (const ColumnDesc* c = first; c; c = allColumns ? c->next : nullptr) {
      while (MatchField(b, t, c->fieldIndex)) {
        PutReplacement(b);
        ++replaced;
      }
    }
    if (replaced != 0 && WriteRecord(b.table) != kRecordOk) {
      ReportError(b, kErrRecord);
      failed = true;
    } else {
      // Added only after the record is written, so the reported number leaves out replacements
      // that never reached the file.
      count += replaced;
    }
    // Only the first record of a continued run starts in the middle of its columns; later ones
    // start at the head.
    first = allColumns ? ShownHead(b) : current;
  }
  ReplaceReport(b, count);
}

void ReplaceReport(Browser& b, uint32_t count) {
  ReportText report;
  BeginReport(report, b, Msg(MReplaceTitle));
  AddReportLine(report, "");
  // The number counts replacements, not records: three matches in one record add three.
  AddReportLine(report, "%lu %s", static_cast<unsigned long>(count), Msg(MReplaceCount));
  AddReportLine(report, "");
  ShowReport(report, "Status");
}
