// One field as an edit line of the editors: the text shown (the edit text in
// the screen's code page, or a D or T value through the "D_fmt" or "T_fmt"
// mask) beside the table text it came from, the input mask of the line,
// whether it may be edited at all, and a returned line stored back. A line
// whose text equals the text shown is never stored, so no value changes
// unless its user changed it; lines of fields without a text value (G, P,
// B outside Visual FoxPro, the system type 0), of unknown types, of
// autoincrement counters and of values too long to edit are not editable.
#pragma once

#include <cstdint>

#include "engine/field_values.h"
#include "shell/browser.h"

struct FieldLine {
  char text[kEditTextSize];   // as shown, terminated
  char stored[kEditTextSize]; // the edit text in the table's code page, terminated
  char lacking[16];           // kLineLacking: the typed characters the table's page lacks
  const char* mask;           // input mask of a D or T line, else null
  bool editable;
  uint16_t width;             // cells the value needs on screen, a cell for the cursor after it included
};

// The line of the table's current field (the field of the record buffer).
void TakeFieldLine(const Browser& b, FieldLine* line);

enum LineStore : int {
  kLineUnchanged = 0,  // the text shown came back: nothing stored
  kLineStored = 1,     // the field holds the typed value now
  kLineRefused = 2,    // an invalid date or date-time: the field is unchanged
  kLineNumberRefused = 3,  // a standard table's number that does not fit: unchanged
  kLineLacking = 4,        // typed characters the table's code page lacks: unchanged
  kLineTooLong = 5,        // UTF-8: the text takes more bytes than the field holds: unchanged
};
// Stores typed into the current field unless it equals shown.text (or the
// line is not editable). typed is in the screen's code page; the characters
// of the line the user did not change keep their table bytes, also those the
// screen could not show (typed_text.h).
int PutFieldLine(Browser& b, FieldLine& shown, const char* typed);

// Reads record n as the file holds it now, even when it is the buffered one,
// so that an editor starts from the stored bytes (the grid drawing may have
// shown the buffer's flag byte as a blank, another program may have changed
// it). Answers a RecordCode: kRecordGone when another program removed
// records since the table was shown (ReadRecordFresh).
int ReadStoredRecord(Browser& b, uint32_t n);
