// Text search (F7, Ctrl+F): the dialog, the test of one field against the
// prepared key, the next match in one column or all, marking or unmarking
// every match from the cursor record on, and the report of a search. The
// search only moves forward and never wraps to record 1.
#pragma once

#include <cstdint>

#include "commands/wildcard.h"
#include "shell/host_api.h"
#include "shell/answers.h"
#include "shell/browser.h"

SearchAnswer SearchDialog(Browser& b);

// Pieces the search and the replace dialog share: a button whose right edge
// is 5 cells left of x = right; the wildcard line (the two characters at
// x = 5 of row y, its label at x = 9); the characters typed into that line
// taken over, each only when given.
void PlaceRightButton(FarDialogItem& item, int right, int y, int message);
void PlaceWildcards(const Browser& b, FarDialogItem& line, FarDialogItem& label, int y);
void TakeWildcards(Browser& b, const FarDialogItem& line);

// What a walk over records matches with, prepared once from the search
// state: the compiled key, the upper-casing of field texts and the options.
// It reads the Browser's prepared key, which must not change during the walk.
struct TextSearch {
  WildcardPattern pattern;
  uint8_t fold[256];         // field text byte -> the byte compared with the key
  uint8_t foldZeroBlank[256];  // the same, 0x00 read as a blank
  bool fitsNumber;           // the key's literal bytes can occur in an I or binary N text
  bool fitsMemo;             // … in a memo reference
  bool fitsTime;             // … in a B time or its invalid text, segment by segment
  bool whole;                // SearchWholeField
  bool invert;               // SearchInvert outside a replace run
  bool replaceRunning;       // resume inside the field; skip what a replacement cannot store
  bool emptyReplacement;     // the replace run removes the matched text
  int probeStart;            // a run of literal key bytes every match holds,
  int probeLength;           // 0 when records are not screened by it
  bool recordPasses;         // the buffered record holds the run (or is not screened)
  bool screenSpeaksForAll;   // every field the walk tests is one the screen speaks for
  int lastIndex;             // the field looked up last, to walk the list in order
  FieldDesc* lastField;
};
void PrepareTextSearch(const Browser& b, TextSearch* search);
// The upper-casing of field text: the identity when case-sensitive; with
// the table code page shown, a host code table's UpperTable, else 'a' … 'z'
// and 0xE0 … 0xFF less 0x20; otherwise the host's LStrupr.
void BuildUpperFold(const Browser& b, uint8_t fold[256]);

// Screens whole records before their fields are tested: a field whose text
// is a span of the record's bytes (shown as stored, shorter than the
// placeholder's limit) cannot match when the record lacks a run of the key's
// literal bytes. Not with an inverted search, a replace run or a key without
// literal bytes. After each read the walk sets recordPasses from
// RecordMayMatch; MatchField then passes over such fields of a record that
// fails. Formatted values are always tested.
// A record that fails is passed over whole when the screen speaks for every
// field the walk tests (the current column's, or with allColumns every shown
// one's).
void PlanRecordScreen(Browser& b, TextSearch& search, bool allColumns);
bool RecordMayMatch(const Browser& b, const TextSearch& search);

// True when the field of the buffered record counts as found (inverted by
// SearchInvert); a match sets matchStart and matchLength, no match clears
// them and continueOffset.
bool MatchField(Browser& b, TextSearch& search, int fieldIndex);

// The record of the next match in the given search mode, with the field it
// was found in; 0 when there is none. The record stays buffered.
uint32_t NextTextMatch(Browser& b, uint16_t mode, int* fieldIndex);
// Marks (or unmarks) every record from the cursor record on that matches the
// text or, with ConditionSearch, the conditions; shows the report and answers
// how many records matched.
uint32_t MarkMatches(Browser& b, bool mark);
// Nothing found (count 0) or the count of a mark-all, with the text or the
// conditions searched for.
void SearchReport(Browser& b, uint32_t count);
