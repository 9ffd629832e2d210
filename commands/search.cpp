// Text search. A walk over records prepares its TextSearch once (the key
// compiled, the upper-casing as a table, which formatted values can hold
// the key, the record screen) and then tests every field in memory: the
// edit text of the buffered record, read in place where it can be, through
// the table, matched segment by segment, so no key can make one field cost
// more than text length × key length. Shortcuts never change a result: a
// field or record passed over is one that cannot match.
#include "commands/search.h"

#include <cstdio>
#include <cstring>

#include "commands/condition.h"
#include "commands/match_text.h"
#include "commands/messages.h"
#include "commands/replace.h"
#include "commands/report_error.h"
#include "commands/report_text.h"
#include "engine/field_values.h"
#include "screen/columns.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"

namespace {

enum SearchItem : int {
  kItemBox, kItemText, kItemInvert, kItemAllColumns, kItemCase, kItemWhole, kItemMaskLabel, kItemMasks,
  kItemFind, kItemMark, kItemUnmark, kItemCount
};

int KeyLength(const Browser& b) {
  const int length = b.search.searchLength;
  const int stored = static_cast<int>(strnlen(b.search.searchKey, kTextMax - 1));
  return length < stored ? (length < 0 ? 0 : length) : stored;
}

FieldDesc* FieldOf(Browser& b, TextSearch& t, int index) {
  if (index == t.lastIndex && t.lastField) return t.lastField;
  FieldDesc* field = index == t.lastIndex + 1 && t.lastField ? t.lastField->next
                                                             : FieldAt(b.table, static_cast<uint32_t>(index));
  t.lastIndex = index;
  t.lastField = field;
  return field;
}

// True when every literal byte of the key can occur in a text made of the
// alphabet's bytes (as the search reads them, upper-cased).
bool KeyFits(const TextSearch& t, const char* alphabet) {
  bool present[256] = {};
  for (const char* c = alphabet; *c; ++c) present[t.fold[static_cast<uint8_t>(*c)]] = true;
  const WildcardPattern& p = t.pattern;
  for (int segment = 0; segment < p.segmentCount; ++segment)
    for (int i = 0; i < p.segmentLength[segment]; ++i) {
      const uint8_t k = p.key[p.segmentStart[segment] + i];
      if (k != p.anyChar && !present[k]) return false;
    }
  return true;
}

// True when every segment of the key lies somewhere in the shape ('0' in
// the shape standing for any digit): a text of that shape can hold the key.
bool KeyFitsShape(const TextSearch& t, const char* shape) {
  const WildcardPattern& p = t.pattern;
  const int length = static_cast<int>(std::strlen(shape));
  for (int segment = 0; segment < p.segmentCount; ++segment) {
    const uint8_t* k = p.key + p.segmentStart[segment];
    const int n = p.segmentLength[segment];
    bool placed = false;
    for (int at = 0; at + n <= length && !placed; ++at) {
      placed = true;
      for (int i = 0; i < n && placed; ++i) {
        const uint8_t c = static_cast<uint8_t>(shape[at + i]);
        placed = k[i] == p.anyChar || (c == '0' ? k[i] >= '0' && k[i] <= '9' : t.fold[c] == k[i]);
      }
    }
    if (!placed) return false;
  }
  return true;
}

// False when the field's text cannot hold the key at all. The alphabets are
// those of the system's forms: a standard table's fields may hold any text.
bool KeyFitsField(const TextSearch& t, const DbfTable& table, const FieldDesc& field) {
  if (table.layout == kLayoutStandard) return true;
  switch (field.type) {
    case 'I': return t.fitsNumber;
    case 'N': return field.length != 8 || t.fitsNumber;
    case 'M': return t.fitsMemo;
    case 'B': return t.fitsTime;
    default: return true;
  }
}

// True when the field's text is a span of the record's bytes, so that the
// record screen speaks for it (never taken for a standard table's forms).
bool ScreenCovers(const DbfTable& table, const FieldDesc& field) {
  return table.layout == kLayoutSystem && FormattedAlphabet(field) == nullptr && field.length < kEditTextSize;
}

bool OnlyBlanksFrom(const char* text, int n, int from) {
  for (int i = from; i < n; ++i)
    if (text[i] != ' ') return false;
  return true;
}

int CountRuns(const Browser& b) {
  const char anyRun = b.search.maskChars[1];
  if (anyRun == 0 || anyRun == b.search.maskChars[0]) return 0;
  int count = 0;
  for (const char* p = b.search.searchText; *p; ++p)
    if (*p == anyRun) ++count;
  return count;
}

// Record r matches for a mark-all: the conditions, or the current column's
// field or with SearchAllColumns any other shown column's.
bool RecordMatches(Browser& b, TextSearch& t) {
  if (b.flags & ConditionSearch) return EvaluateConditions(b);
  const ColumnDesc* current = b.currentColumn;
  if (!current) return false;
  t.recordPasses = RecordMayMatch(b, t);
  if (!t.recordPasses && t.screenSpeaksForAll) return false;
  if (MatchField(b, t, current->fieldIndex)) return true;
  if (!(b.flags & SearchAllColumns)) return false;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next)
    if (c != current && MatchField(b, t, c->fieldIndex)) return true;
  return false;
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

void BuildUpperFold(const Browser& b, uint8_t fold[256]) {
  std::memcpy(fold, kSameByte, 256);
  if (b.flags & SearchCaseSensitive) return;
  if (b.flags & TableCodePage) {
    if (b.charTable) {
      std::memcpy(fold, b.charTable->UpperTable, 256);
      return;
    }
    for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<uint8_t>(c - 0x20);
    for (int c = 0xE0; c <= 0xFF; ++c) fold[c] = static_cast<uint8_t>(c - 0x20);
    return;
  }
  if (hostFunctions.LStrupr) {
    // One call over every byte but 0 gives the host's upper-casing as a table.
    char bytes[256];
    for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
    bytes[255] = 0;
    hostFunctions.LStrupr(bytes);
    for (int i = 1; i < 256 && bytes[i - 1] != 0; ++i) fold[i] = static_cast<uint8_t>(bytes[i - 1]);
    return;
  }
  for (int c = 'a'; c <= 'z'; ++c) fold[c] = static_cast<uint8_t>(c - 0x20);
}

void PrepareTextSearch(const Browser& b, TextSearch* t) {
  CompileWildcard(b.search.searchKey, KeyLength(b), b.search.maskChars[0], b.search.maskChars[1], &t->pattern);
  BuildUpperFold(b, t->fold);
  std::memcpy(t->foldZeroBlank, t->fold, sizeof t->fold);
  t->foldZeroBlank[0] = t->fold[static_cast<uint8_t>(' ')];
  FieldDesc number{}, memo{};
  number.type = 'I', memo.type = 'M';
  t->fitsNumber = KeyFits(*t, FormattedAlphabet(number));
  t->fitsMemo = KeyFits(*t, FormattedAlphabet(memo));
  t->fitsTime = KeyFitsShape(*t, kTimeShape) || KeyFitsShape(*t, kInvalidTimeText);
  t->whole = (b.flags & SearchWholeField) != 0;
  t->replaceRunning = (b.flags & ReplaceRunning) != 0;
  t->invert = (b.flags & SearchInvert) != 0 && !t->replaceRunning;
  t->emptyReplacement = b.search.replaceText[0] == 0;
  t->probeStart = t->probeLength = 0;
  t->recordPasses = true;
  t->lastIndex = -2;
  t->lastField = nullptr;
}

void PlanRecordScreen(Browser& b, TextSearch& t, bool allColumns) {
  t.probeLength = 0;
  t.recordPasses = true;
  t.screenSpeaksForAll = false;
  if (t.invert || t.replaceRunning) return;
  // The first run of literal bytes of the key.
  const WildcardPattern& p = t.pattern;
  for (int segment = 0; segment < p.segmentCount && t.probeLength == 0; ++segment) {
    const int begin = p.segmentStart[segment], end = begin + p.segmentLength[segment];
    for (int i = begin; i < end; ++i) {
      if (p.key[i] == p.anyChar) {
        if (t.probeLength != 0) break;
        continue;
      }
      if (t.probeLength == 0) t.probeStart = i;
      ++t.probeLength;
    }
  }
  t.screenSpeaksForAll = t.probeLength != 0;
  for (const ColumnDesc* c = allColumns ? ShownHead(b) : b.currentColumn; c; c = allColumns ? c->next : nullptr) {
    const FieldDesc* f = FieldOf(b, t, c->fieldIndex);
    if (f && !ScreenCovers(b.table, *f) && KeyFitsField(t, b.table, *f)) t.screenSpeaksForAll = false;
  }
}

bool RecordMayMatch(const Browser& b, const TextSearch& t) {
  if (t.probeLength == 0) return true;
  const uint8_t* probe = t.pattern.key + t.probeStart;
  const uint8_t* record = b.table.recordBuffer;
  const int last = static_cast<int>(b.table.header.recordLength) - t.probeLength;
  const uint8_t* fold = t.foldZeroBlank;
  for (int i = 0; i <= last; ++i) {
    if (fold[record[i]] != probe[0]) continue;
    int j = 1;
    while (j < t.probeLength && fold[record[i + j]] == probe[j]) ++j;
    if (j == t.probeLength) return true;
  }
  return false;
}

bool MatchField(Browser& b, TextSearch& t, int fieldIndex) {
  SearchArea& s = b.search;
  FieldDesc* field = FieldOf(b, t, fieldIndex);
  b.table.currentField = field;
  const bool found = !t.invert;
  char buffer[kFieldTextSize];
  MatchText text{};
  int start = 0;
  bool possible = field != nullptr && KeyFitsField(t, b.table, *field) &&
                  (t.recordPasses || !ScreenCovers(b.table, *field));
  if (possible && t.replaceRunning) {
    // A run resumes inside the field and never touches what it cannot store.
    text = {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(FieldEditText(b.table, buffer)), false};
    start = s.matchStart + s.continueOffset;
    possible = FieldTakesReplacement(b.table) &&
               !(t.emptyReplacement && (IsFieldBlank(b.table) || OnlyBlanksFrom(buffer, text.length, start)));
  } else if (possible) {
    text = FieldMatchText(b.table, buffer);
  }
  int at = 0, length = 0;
  if (possible && FindWildcard(t.pattern, text.bytes, text.length, start, text.zeroIsBlank ? t.foldZeroBlank : t.fold,
                               t.whole, &at, &length)) {
    s.matchStart = static_cast<int16_t>(at);
    s.matchLength = static_cast<int16_t>(length);
    return found;
  }
  s.matchStart = s.continueOffset = s.matchLength = 0;
  return !found;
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
  std::snprintf(b.search.searchText, kTextMax, "%.*s", kTextMax - 1, items[kItemText].Data);
  b.search.searchLength = static_cast<int16_t>(std::strlen(b.search.searchText));
  if (b.search.searchLength == 0 && !(b.flags & SearchWholeField)) return kSearchCancelled;
  b.search.searchRunCount = static_cast<int16_t>(CountRuns(b));
  DrawTitle(b, kTitleIndicator);

  if (closedOn == kItemFind) return kSearchFind;
  if (closedOn == kItemUnmark) return kSearchUnmark;
  return EnsureMarkSet(b) ? kSearchMark : kSearchCancelled;
}

uint32_t NextTextMatch(Browser& b, uint16_t mode, int* fieldIndex) {
  *fieldIndex = -1;
  ColumnDesc* current = b.currentColumn;
  if (!current) return 0;
  TextSearch t;
  PrepareTextSearch(b, &t);
  const bool allColumns = (b.flags & SearchAllColumns) != 0;
  PlanRecordScreen(b, t, allColumns);
  const uint32_t cursor = CursorRecord(b);
  const uint32_t n = RecordCount(b);
  uint32_t r = (allColumns && current->next) || t.replaceRunning ? cursor : cursor + 1;
  for (; r >= 1 && r <= n; ++r) {
    if (b.markedOnly) {
      if (mode == kSearchUnmarked || !EnsureMarkSet(b)) return 0;
      r = FirstMarkedFrom(b, r);
      if (r == 0) return 0;
    } else if ((mode == kSearchMarked && !IsMarked(b, r)) || (mode == kSearchUnmarked && IsMarked(b, r))) {
      continue;
    }
    if (ReadRecord(b.table, r) != kRecordOk) {
      ReportError(b, kErrRecord);
      return 0;
    }
    t.recordPasses = RecordMayMatch(b, t);
    if (!t.recordPasses && t.screenSpeaksForAll) continue;
    if (!allColumns) {
      if (!MatchField(b, t, current->fieldIndex)) continue;
      *fieldIndex = current->fieldIndex;
      return r;
    }
    const ColumnDesc* c = r != cursor ? ShownHead(b) : t.replaceRunning ? current : current->next;
    for (; c; c = c->next) {
      if (MatchField(b, t, c->fieldIndex)) {
        *fieldIndex = c->fieldIndex;
        return r;
      }
    }
  }
  return 0;
}

uint32_t MarkMatches(Browser& b, bool mark) {
  if (!b.currentColumn || !EnsureMarkSet(b)) return 0;
  TextSearch t;
  PrepareTextSearch(b, &t);
  PlanRecordScreen(b, t, (b.flags & SearchAllColumns) != 0);
  const bool onlyMarked = !mark && b.markedOnly;
  const uint32_t cursor = CursorRecord(b);
  const uint32_t n = RecordCount(b);
  uint32_t count = 0, firstMiss = 0;
  for (uint32_t r = cursor; r >= 1 && r <= n; ++r) {
    if (onlyMarked) {
      r = FirstMarkedFrom(b, r);
      if (r == 0) break;
    }
    if (ReadRecord(b.table, r) != kRecordOk) {
      ReportError(b, kErrRecord);
      break;
    }
    if (!RecordMatches(b, t)) {
      if (firstMiss == 0) firstMiss = r;
      continue;
    }
    if (mark) SetMark(b, r);
    else if (IsMarked(b, r)) ToggleMark(b, r);
    ++count;
  }
  SearchReport(b, count);
  if (onlyMarked && b.markedCount != 0 && count != 0) PlaceAfterUnmark(b, cursor, firstMiss);
  return count;
}

void SearchReport(Browser& b, uint32_t count) {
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
  AddReportLine(report, "");
  ShowReport(report, "Status");
}
