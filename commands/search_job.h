// The search as a job: a SearchJob says what to look for (a prepared text
// key with its options, or the conditions), in which fields (the current
// column's, or every shown one's) and in which records, and carries the
// match point from one call to the next. FindNextMatch and MarkMatching run
// it on an open table and the record marks as plain data; the replace run is
// in replace_job.h. A job shows nothing: a failure comes back as the error
// code the caller reports.
//
// What a field's text is for the search: its edit text; a D or T value as
// the grid shows it (through the table's view masks); a memo's text, up to
// kMemoSearchBound bytes of it; a null field has none, so no key is found in
// it (and "not matching" finds it). With "not matching" and all columns, a
// record counts when no shown column holds the key.
#pragma once

#include <cstdint>

#include "commands/wildcard.h"
#include "engine/dbf_table.h"
#include "engine/job_progress.h"
#include "engine/mark_bits.h"
#include "shell/search_areas.h"

// A header of at most 65535 bytes holds fewer descriptors than this.
inline constexpr int kJobFieldsMax = 2048;
// The bytes of each memo's text a search looks at.
inline constexpr uint32_t kMemoSearchBound = 65536;

// Where the last match lies in its field's edit text.
struct MatchPoint {
  int16_t start = 0;   // where it begins
  int16_t length = 0;
  int16_t resume = 0;  // characters after start where a continued search resumes
};

struct SearchJob {
  // The text search: the key as prepared (in the table's code page,
  // upper-cased unless the search is case-sensitive), its wildcards (anyRun
  // 0 or equal to anyChar: none) and the upper-casing of the field texts.
  char key[kTextMax] = {};
  int keyLength = 0;
  char anyChar = '?';
  char anyRun = '%';
  uint8_t fold[256] = {};
  bool wholeField = false;
  bool invert = false;  // records whose fields do not match (never in a replace run)
  // The condition search instead, when not null; their wildcards are the
  // ones above.
  const ConditionArea* conditions = nullptr;

  // The fields of the shown columns in display order, the current column's
  // place among them (-1: no column), and whether all are searched or the
  // current one only.
  int16_t fields[kJobFieldsMax] = {};
  int fieldCount = 0;
  int current = -1;
  bool allColumns = false;

  // From the cursor record on, in the search mode; in the marked-only view
  // only marked records are visited (none in the unmarked mode). With
  // fromCursor FindNextMatch looks in the cursor record too, from the field
  // at firstField of fields (-1: the current column's); else it starts after
  // the current column (all columns) or with the next record. lastRecord
  // ends the walk early (0: the table's last record).
  uint32_t cursor = 1;
  uint16_t mode = kSearchAll;
  bool markedOnly = false;
  bool fromCursor = false;
  int firstField = -1;
  uint32_t lastRecord = 0;

  // A replace run: matching resumes inside a field at the match point and
  // never meets a field the replacement cannot be stored in (E2 of
  // replace_job.h). The replacement is in the table's code page.
  bool replacing = false;
  char replacement[kTextMax] = {};
  uint64_t refused = 0;  // ReplaceMatches' answer: replacements the fields could not hold

  MatchPoint match;  // read and answered
  // FindNextMatch's answer: the record found (0: none) and the field of the
  // match (-1 for the conditions).
  uint32_t foundRecord = 0;
  int foundField = -1;
  // MarkMatching's answers: the first record from the cursor on that did not
  // match (0: every one did), and the record a stop was asked before (0:
  // the walk was not stopped).
  uint32_t firstMiss = 0;
  uint32_t stoppedAt = 0;
  // ReplaceMatches' answer when a record write failed: the record (0: none)
  // and the write's RecordCode.
  uint32_t failedRecord = 0;
  int failedWrite = 0;
};

// The next match after the cursor (from the cursor record itself where the
// current column has shown columns after it, with fromCursor, or in a
// replace run); the record stays in the table's buffer. Count 1 when found.
// A record that cannot be read ends the search with kJobFailed and error 2;
// a stop the progress asks for with kJobCancelled.
JobOutcome FindNextMatch(DbfTable& table, const MarkSet& marks, SearchJob& job, const JobProgress* progress);
// Marks (or unmarks) every record from the cursor record on that matches
// (unmarking in the marked-only view visits the marked records only); the
// set must exist. Count: the records that matched; with neither conditions
// nor a current column none. A record that cannot be
// read ends the walk with kJobFailed and error 2; the marks made stay.
JobOutcome MarkMatching(DbfTable& table, MarkSet& marks, SearchJob& job, bool mark, const JobProgress* progress);

// What a walk over records matches with, prepared once from the job: the
// compiled key, the upper-casing of field texts and the options. The
// pattern points into the job's key, which must outlive it.
struct TextSearch {
  WildcardPattern pattern;
  uint8_t fold[256];         // field text byte -> the byte compared with the key
  uint8_t foldZeroBlank[256];  // the same, 0x00 read as a blank
  bool fitsNumber;           // the key's literal bytes can occur in an I or binary N text
  bool fitsTime;             // … in a B time or its invalid text, segment by segment
  bool fitsDate;             // … in a valid D value through the table's view mask
  bool fitsDateTime;         // … in a valid T value through it
  bool fitsInvalidTime;      // … in the invalid text of a binary T
  bool whole;                // the whole field must match
  bool invert;               // inverted, outside a replace run
  bool replaceRunning;       // resume inside the field; skip what a replacement cannot store
  bool emptyReplacement;     // the replace run removes the matched text
  int probeStart;            // a run of literal key bytes every match holds,
  int probeLength;           // 0 when records are not screened by it
  uint8_t probeBytes[2];     // the bytes that read as the run's first one, when
  int probeByteCount;        // at most two (then found with memchr), else 3
  bool recordPasses;         // the buffered record holds the run (or is not screened)
  bool screenSpeaksForAll;   // every field the walk tests is one the screen speaks for
  int lastIndex;             // the field looked up last, to walk the list in order
  FieldDesc* lastField;
  uint8_t* memoText;         // a memo's text as read (kMemoSearchBound bytes), taken at the first memo
  // What the dates' texts answered, by their stored bytes (kDateMatchSlots,
  // taken at the first date), once PlanRecordScreen allows it.
  struct DateMatch* dateMatches;
  bool keepDates;
  // Per field number: kPlanFits when the field's text may hold the key,
  // kPlanCovered when the record screen speaks for it (PlanRecordScreen;
  // until then every field may hold the key and none is covered).
  uint8_t fieldPlan[kJobFieldsMax];
};
inline constexpr uint8_t kPlanFits = 1, kPlanCovered = 2;
// A D field's text (through the view mask, or as stored) is made from its 8
// stored bytes alone, and a table holds far fewer dates than records: a walk
// keeps each one's answer, by those bytes, in a slot of a table of its own.
struct DateMatch {
  uint64_t bytes;
  int16_t start, length;
  uint8_t state;  // 0 empty, 1 no match, 2 the key at start, length
};
inline constexpr uint32_t kDateMatchSlots = 1u << 16;
void PrepareTextSearch(const SearchJob& job, TextSearch* search);
// Gives back what the walk read into; TextSearchEnd does it when it goes out
// of scope.
void FinishTextSearch(TextSearch& search);
struct TextSearchEnd {
  TextSearch& search;
  ~TextSearchEnd() { FinishTextSearch(search); }
};

// Screens whole records before their fields are tested: a field whose text
// is a span of the record's bytes (shown as stored, shorter than the
// placeholder's limit) cannot match when the record lacks a run of the key's
// literal bytes. Not in a replace run or for a key without literal bytes;
// the screen answers whether a field holds the key, which an inverted search
// turns round afterwards. After each read the walk sets recordPasses from
// RecordMayMatch; MatchField then passes over such fields of a record that
// fails. Formatted values are always tested.
// A record that fails is passed over whole when the screen speaks for every
// field the walk tests (the current column's, or with allColumns every
// shown one's).
void PlanRecordScreen(const DbfTable& table, TextSearch& search, const SearchJob& job);
bool RecordMayMatch(const DbfTable& table, const TextSearch& search);

// True when the field of the buffered record holds the key (never inverted);
// a match sets the match point's start and length, no match clears it.
bool FieldHoldsKey(DbfTable& table, TextSearch& search, MatchPoint& match, int fieldIndex);
// The same, inverted by the job's invert: true when the field counts as found.
inline bool MatchField(DbfTable& table, TextSearch& search, MatchPoint& match, int fieldIndex) {
  return FieldHoldsKey(table, search, match, fieldIndex) != search.invert;
}

// True when the job names a current column among its fields: a text search
// and a replace run look for nothing without one.
bool HasCurrentField(const SearchJob& job);
// The next record from r on (r itself when it is one) that the job visits
// in its mode and view; 0 when none is left up to record n.
uint32_t NextVisitedRecord(const MarkSet& marks, const SearchJob& job, uint32_t r, uint32_t n);

// True when the current field's edit text can be stored back (E2).
bool FieldTakesReplacement(const DbfTable& table);
