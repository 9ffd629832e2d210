// The search walks. A walk prepares its TextSearch once (the key compiled,
// the upper-casing as a table, which formatted values can hold the key, the
// record screen) and then tests every field in memory: the edit text of the
// buffered record, read in place where it can be, through the table,
// matched segment by segment, so no key can make one field cost more than
// text length × key length. Shortcuts never change a result: a field or
// record passed over is one that cannot match.
#include "commands/search_job.h"

#include <cstring>

#include "commands/condition.h"
#include "commands/match_text.h"
#include "commands/walk_steps.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

FieldDesc* FieldOf(const DbfTable& table, TextSearch& t, int index) {
  if (index == t.lastIndex && t.lastField) return t.lastField;
  FieldDesc* field = index == t.lastIndex + 1 && t.lastField ? t.lastField->next
                                                             : FieldAt(table, static_cast<uint32_t>(index));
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

// False when the field's text cannot hold the key at all: a binary value's
// text is made of its form's alphabet (the same in either layout), a binary
// date-time shows through its view mask, or as the invalid text.
bool KeyFitsField(const TextSearch& t, const DbfTable& table, const FieldDesc& field) {
  switch (field.form) {
    case kFormInt32: case kFormInt64: return t.fitsNumber;
    case kFormDoubleTime: return t.fitsTime;
    case kFormJulianTime: return table.dateTimeMask == nullptr || t.fitsDateTime || t.fitsInvalidTime;
    case kFormCurrency: case kFormDouble: return KeyFits(t, FormattedAlphabet(field.form));
    default: return true;
  }
}

// True when the field's text is a span of the record's bytes, so that the
// record screen speaks for it: text and numbers shown as stored in either
// layout (not memo texts, object names or binary values). A date in digits
// shows through its view mask only when it is a date; a key that cannot lie
// in that shape can only match the stored bytes an invalid date shows.
bool ScreenCovers(const DbfTable& table, const TextSearch& t, const FieldDesc& field) {
  if (IsReferenceForm(field.form) || IsObjectForm(field.form) || field.length >= kEditTextSize) return false;
  if (field.form == kFormDate) return table.dateMask == nullptr || !t.fitsDate;
  if (field.form == kFormDigitsTime) return table.dateTimeMask == nullptr || !t.fitsDateTime;
  return FormattedAlphabet(field.form) == nullptr;
}

// The shape a valid value takes through a view mask: its literals, '0' for
// every digit place.
void MaskShape(const uint8_t* mask, char* shape) {
  DateTimeParts st;
  st.year = 2000;
  st.month = st.day = 1;
  FormatDateTime(shape, st, mask);
  for (char* c = shape; *c; ++c)
    if (*c >= '0' && *c <= '9') *c = '0';
}

// The slot of the field's stored date, or null where none is kept: a D of
// 8 bytes outside a replace run, when the walk keeps dates and the table
// for them can be had.
DateMatch* DateSlot(const DbfTable& table, TextSearch& t, const FieldDesc& field) {
  if (!t.keepDates || field.form != kFormDate || field.length != 8) return nullptr;
  if (!t.dateMatches) {
    t.dateMatches = static_cast<DateMatch*>(EngineAlloc(sizeof(DateMatch) * kDateMatchSlots));
    if (!t.dateMatches) {
      t.keepDates = false;
      return nullptr;
    }
    std::memset(t.dateMatches, 0, sizeof(DateMatch) * kDateMatchSlots);
  }
  uint64_t bytes;
  std::memcpy(&bytes, table.recordBuffer + field.offset, sizeof bytes);
  DateMatch* slot = t.dateMatches + ((bytes * 0x9E3779B97F4A7C15ull) >> 48);
  if (slot->bytes != bytes) *slot = DateMatch{bytes, 0, 0, 0};
  return slot;
}

// The answer as the match point takes it: a match sets its start and
// length (a replace run's resume stays), no match clears it.
bool KeptMatch(const DateMatch& answer, MatchPoint& match) {
  if (answer.state != 2) {
    match = MatchPoint{};
    return false;
  }
  match.start = answer.start;
  match.length = answer.length;
  return true;
}

bool OnlyBlanksFrom(const char* text, int n, int from) {
  for (int i = from; i < n; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// The text of the current field's memo, up to the bound; false when it
// cannot be read (nothing to match).
bool MemoText(const DbfTable& table, TextSearch& t, MatchText* text) {
  if (!t.memoText) t.memoText = static_cast<uint8_t*>(EngineAlloc(kMemoSearchBound));
  uint32_t length = 0;
  if (!t.memoText || ReadMemoText(table, t.memoText, kMemoSearchBound, &length) != kMemoDone) return false;
  *text = {t.memoText, static_cast<int>(length), false};
  return true;
}

// A memo or object reference's text is a block number: replacing in it would
// point the record at another record's memo. Objects and the null flags have
// no text; Y and T of length 8 are binary values shown as text.
bool Replaceable(const FieldDesc& f) {
  return HasTextValue(f.form) && !IsReferenceForm(f.form) && f.form != kFormCurrency && f.form != kFormJulianTime;
}

// True when the current column's field, or with allColumns any other shown
// column's, holds the key (the current one first).
bool AnyFieldHoldsKey(DbfTable& table, TextSearch& t, SearchJob& job) {
  t.recordPasses = RecordMayMatch(table, t);
  if (!t.recordPasses && t.screenSpeaksForAll) return false;
  if (FieldHoldsKey(table, t, job.match, job.fields[job.current])) return true;
  if (!job.allColumns) return false;
  for (int i = 0; i < job.fieldCount; ++i)
    if (i != job.current && FieldHoldsKey(table, t, job.match, job.fields[i])) return true;
  return false;
}

// The buffered record matches for a mark-all: the conditions, or a field
// holding the key; inverted, no field holding it.
bool RecordMatches(DbfTable& table, TextSearch& t, SearchJob& job) {
  if (job.conditions) return EvaluateConditions(table, *job.conditions, job.anyChar, job.anyRun);
  return AnyFieldHoldsKey(table, t, job) != t.invert;
}

uint32_t WalkEnd(const DbfTable& table, const SearchJob& job) {
  const uint32_t n = table.header.recordCount;
  return job.lastRecord != 0 && job.lastRecord < n ? job.lastRecord : n;
}

JobOutcome FindCondition(DbfTable& table, const MarkSet& marks, SearchJob& job, const JobProgress* progress) {
  const uint32_t n = WalkEnd(table, job);
  const uint32_t start = job.fromCursor ? job.cursor : job.cursor + 1;
  WalkSteps steps = BeginWalk(progress, Msg(MSearching), start - 1, n);
  for (uint32_t r = start;; ++r) {
    r = NextVisitedRecord(marks, job, r, n);
    if (r == 0) break;
    if (WalkStop(steps, r)) return {kJobCancelled, 0, 0};
    if (ReadRecord(table, r) != kRecordOk) return {kJobFailed, kErrRecord, 0};
    if (EvaluateConditions(table, *job.conditions, job.anyChar, job.anyRun)) {
      job.foundRecord = r;
      return {kJobDone, 0, 1};
    }
  }
  return {};
}

}  // namespace

bool HasCurrentField(const SearchJob& job) { return job.current >= 0 && job.current < job.fieldCount; }

uint32_t NextVisitedRecord(const MarkSet& marks, const SearchJob& job, uint32_t r, uint32_t n) {
  for (; r >= 1 && r <= n; ++r) {
    if (job.markedOnly) return job.mode == kSearchUnmarked ? 0 : FirstMarkedFrom(marks, r, n);
    if (job.mode == kSearchMarked && !IsMarked(marks, r)) continue;
    if (job.mode == kSearchUnmarked && IsMarked(marks, r)) continue;
    return r;
  }
  return 0;
}

bool FieldTakesReplacement(const DbfTable& table) {
  if (!table.currentField || !Replaceable(*table.currentField)) return false;
  char text[kFieldTextSize];
  return FieldText(table, text, false) < kEditTextSize;
}

void PrepareTextSearch(const SearchJob& job, TextSearch* t) {
  CompileWildcard(job.key, job.keyLength, job.anyChar, job.anyRun, &t->pattern);
  std::memcpy(t->fold, job.fold, sizeof t->fold);
  std::memcpy(t->foldZeroBlank, t->fold, sizeof t->fold);
  t->foldZeroBlank[0] = t->fold[static_cast<uint8_t>(' ')];
  t->fitsNumber = KeyFits(*t, FormattedAlphabet(kFormInt32));
  t->fitsTime = KeyFitsShape(*t, kTimeShape) || KeyFitsShape(*t, kInvalidTimeText);
  // Until PlanRecordScreen knows the table's masks, every date may hold it.
  t->fitsDate = t->fitsDateTime = t->fitsInvalidTime = true;
  t->whole = job.wholeField;
  t->replaceRunning = job.replacing;
  t->invert = job.invert && !t->replaceRunning;
  t->emptyReplacement = job.replacement[0] == 0;
  t->probeStart = t->probeLength = t->probeByteCount = 0;
  t->recordPasses = true;
  t->lastIndex = -2;
  t->lastField = nullptr;
  t->memoText = nullptr;
  t->dateMatches = nullptr;
  t->keepDates = false;
  std::memset(t->fieldPlan, kPlanFits, sizeof t->fieldPlan);
}

void FinishTextSearch(TextSearch& t) {
  EngineFree(t.memoText);
  t.memoText = nullptr;
  EngineFree(t.dateMatches);
  t.dateMatches = nullptr;
}

void PlanRecordScreen(const DbfTable& table, TextSearch& t, const SearchJob& job) {
  char shape[kMaskTextSize];
  t.fitsDate = table.dateMask != nullptr && (MaskShape(table.dateMask, shape), KeyFitsShape(t, shape));
  t.fitsDateTime = table.dateTimeMask != nullptr && (MaskShape(table.dateTimeMask, shape), KeyFitsShape(t, shape));
  t.fitsInvalidTime = KeyFitsShape(t, kInvalidTimeText);
  t.probeLength = 0;
  t.recordPasses = true;
  t.screenSpeaksForAll = false;
  t.keepDates = !t.replaceRunning;
  if (t.replaceRunning) return;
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
  t.probeByteCount = 0;
  for (int c = 0; c < 256 && t.probeLength != 0; ++c) {
    if (t.foldZeroBlank[c] != p.key[t.probeStart]) continue;
    if (t.probeByteCount < 2) t.probeBytes[t.probeByteCount] = static_cast<uint8_t>(c);
    if (++t.probeByteCount > 2) break;
  }
  const int first = job.allColumns ? 0 : job.current;
  const int last = job.allColumns ? job.fieldCount - 1 : job.current;
  for (int i = 0; i < job.fieldCount; ++i) {
    const FieldDesc* f = FieldOf(table, t, job.fields[i]);
    if (!f || job.fields[i] < 0 || job.fields[i] >= kJobFieldsMax) continue;
    const bool fits = KeyFitsField(t, table, *f), covered = ScreenCovers(table, t, *f);
    t.fieldPlan[job.fields[i]] = static_cast<uint8_t>((fits ? kPlanFits : 0) | (covered ? kPlanCovered : 0));
    if (i >= first && i <= last && !covered && fits) t.screenSpeaksForAll = false;
  }
}

bool RecordMayMatch(const DbfTable& table, const TextSearch& t) {
  if (t.probeLength == 0) return true;
  const uint8_t* probe = t.pattern.key + t.probeStart;
  const uint8_t* record = table.recordBuffer;
  const int last = static_cast<int>(table.header.recordLength) - t.probeLength;
  const uint8_t* fold = t.foldZeroBlank;
  auto restMatches = [&](const uint8_t* at) {
    int j = 1;
    while (j < t.probeLength && fold[at[j]] == probe[j]) ++j;
    return j == t.probeLength;
  };
  if (last < 0) return false;
  if (t.probeByteCount <= 2) {
    // Few bytes read as the first one (a letter's two cases): memchr finds
    // the places to try.
    const uint8_t* end = record + last + 1;
    for (int c = 0; c < t.probeByteCount; ++c)
      for (const uint8_t* at = record;
           (at = static_cast<const uint8_t*>(std::memchr(at, t.probeBytes[c], static_cast<size_t>(end - at))));
           ++at)
        if (restMatches(at)) return true;
    return false;
  }
  for (int i = 0; i <= last; ++i)
    if (fold[record[i]] == probe[0] && restMatches(record + i)) return true;
  return false;
}

bool FieldHoldsKey(DbfTable& table, TextSearch& t, MatchPoint& match, int fieldIndex) {
  FieldDesc* field = FieldOf(table, t, fieldIndex);
  table.currentField = field;
  char buffer[kFieldTextSize];
  MatchText text{};
  int start = 0;
  DateMatch* slot = nullptr;
  // A null field holds no text.
  const uint8_t plan = fieldIndex >= 0 && fieldIndex < kJobFieldsMax ? t.fieldPlan[fieldIndex] : kPlanFits;
  bool possible = field != nullptr && (plan & kPlanFits) && (t.recordPasses || !(plan & kPlanCovered)) &&
                  (field->nullMask == 0 || !IsFieldNull(table));
  if (possible && t.replaceRunning) {
    // A run resumes inside the field and never touches what it cannot store.
    text = {reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(ReplacedText(table, buffer)), false};
    start = match.start + match.resume;
    possible = FieldTakesReplacement(table) &&
               !(t.emptyReplacement && (IsFieldBlank(table) || OnlyBlanksFrom(buffer, text.length, start)));
  } else if (possible && IsMemoForm(field->form)) {
    possible = MemoText(table, t, &text);
  } else if (possible) {
    slot = DateSlot(table, t, *field);
    if (slot && slot->state != 0) return KeptMatch(*slot, match);
    text = FieldMatchText(table, buffer);
  }
  int at = 0, length = 0;
  bool found = possible && FindWildcard(t.pattern, text.bytes, text.length, start,
                                        text.zeroIsBlank ? t.foldZeroBlank : t.fold, t.whole, &at, &length);
  // In a replace run a run wildcard ending the key takes the rest of the
  // field, and an empty match is no match: nothing is put in its place.
  if (found && t.replaceRunning && t.pattern.trailingRun) length = text.length - at;
  found = found && (!t.replaceRunning || length > 0);
  if (slot) *slot = DateMatch{slot->bytes, static_cast<int16_t>(at), static_cast<int16_t>(length),
                              static_cast<uint8_t>(found ? 2 : 1)};
  return KeptMatch(DateMatch{0, static_cast<int16_t>(at), static_cast<int16_t>(length), static_cast<uint8_t>(found ? 2 : 1)},
                   match);
}

JobOutcome FindNextMatch(DbfTable& table, const MarkSet& marks, SearchJob& job, const JobProgress* progress) {
  job.foundRecord = 0;
  job.foundField = -1;
  if (job.conditions) return FindCondition(table, marks, job, progress);
  if (!HasCurrentField(job)) return {};
  TextSearch t;
  PrepareTextSearch(job, &t);
  TextSearchEnd end{t};
  PlanRecordScreen(table, t, job);
  const uint32_t cursor = job.cursor;
  const uint32_t n = WalkEnd(table, job);
  // Inverted over all columns a record is found as a whole: where no column
  // holds the key.
  const bool wholeRecords = t.invert && job.allColumns;
  const bool columnsAfter = job.allColumns && job.current + 1 < job.fieldCount && !wholeRecords;
  const bool inCursorRecord = job.fromCursor || columnsAfter || t.replaceRunning;
  const int cursorFirst = job.fromCursor ? (job.firstField >= 0 ? job.firstField : job.current)
                          : t.replaceRunning ? job.current
                                             : job.current + 1;
  const uint32_t start = inCursorRecord ? cursor : cursor + 1;
  WalkSteps steps = BeginWalk(progress, Msg(t.replaceRunning ? MReplacing : MSearching), start - 1, n);
  for (uint32_t r = start;; ++r) {
    r = NextVisitedRecord(marks, job, r, n);
    if (r == 0) return {};
    if (WalkStop(steps, r)) return {kJobCancelled, 0, 0};
    if (ReadRecord(table, r) != kRecordOk) return {kJobFailed, kErrRecord, 0};
    if (wholeRecords) {
      if (AnyFieldHoldsKey(table, t, job)) continue;
      job.foundRecord = r;
      job.foundField = job.fields[job.current];
      return {kJobDone, 0, 1};
    }
    t.recordPasses = RecordMayMatch(table, t);
    if (!t.recordPasses && t.screenSpeaksForAll && !t.invert) continue;
    const int first = !job.allColumns ? job.current : r == cursor && inCursorRecord ? cursorFirst : 0;
    const int last = job.allColumns ? job.fieldCount - 1 : job.current;
    for (int i = first; i <= last; ++i) {
      if (MatchField(table, t, job.match, job.fields[i])) {
        job.foundRecord = r;
        job.foundField = job.fields[i];
        return {kJobDone, 0, 1};
      }
    }
  }
}

JobOutcome MarkMatching(DbfTable& table, MarkSet& marks, SearchJob& job, bool mark, const JobProgress* progress) {
  job.firstMiss = job.stoppedAt = 0;
  JobOutcome outcome;
  if (!job.conditions && !HasCurrentField(job)) return outcome;
  TextSearch t;
  PrepareTextSearch(job, &t);
  TextSearchEnd end{t};
  PlanRecordScreen(table, t, job);
  const bool onlyMarked = !mark && job.markedOnly;
  const uint32_t n = table.header.recordCount;
  WalkSteps steps = BeginWalk(progress, Msg(MSearching), job.cursor - 1, n);
  for (uint32_t r = job.cursor; r >= 1 && r <= n; ++r) {
    if (onlyMarked) {
      r = FirstMarkedFrom(marks, r, n);
      if (r == 0) break;
    }
    if (WalkStop(steps, r)) {
      outcome.code = kJobCancelled;
      job.stoppedAt = r;
      break;
    }
    if (ReadRecord(table, r) != kRecordOk) {
      outcome.code = kJobFailed;
      outcome.error = kErrRecord;
      break;
    }
    if (!RecordMatches(table, t, job)) {
      if (job.firstMiss == 0) job.firstMiss = r;
      continue;
    }
    if (mark) SetMark(marks, r);
    else ClearMark(marks, r);
    ++outcome.count;
  }
  return outcome;
}
