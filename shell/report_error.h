// The one way failures reach the user: a warning box with one button whose
// lines are chosen by the error code (the table's path for codes below 4, the
// export name for 21 … 40, the memo temporary file from 41 to 224; codes from
// 225 on show the message of their own number, kErrTableKind and
// kErrTableLocked with the table's path). A path too long for the box is shortened in the middle with "...".
#pragma once

#include <cstddef>

#include "shell/browser.h"

// Shows the box and returns when it is closed; the answer is the host's.
int ReportError(const Browser& b, int code);
// The box of the table's path (as for codes below 4) with message number
// `message`, or a composed line, as its main line.
int ReportTableMessage(const Browser& b, int message);
int ReportTableLine(const Browser& b, const char* mainLine);
// The box of an export's or an import's file (as for codes 21 to 40, with
// the file's path in place of the export name) and a composed main line.
int ReportFileLine(const Browser& b, const char* file, const char* mainLine);
// A write or an editor's read that the engine answered with recordCode
// (RecordCode): the refusals of a table shared with another program in the
// box of the table's path, naming record (kRecordLocked, kRecordGone,
// kRecordConflict; an append's lock without a record number), any other
// failure as ReportError(b, fallback). True for a refusal, after which the
// caller shows the table again: it holds what another program left.
bool ReportRecordFailure(const Browser& b, int recordCode, uint32_t record, int fallback);

// The refusal box of the editing commands: message 1, the subject (a column
// title, or none) and the refusal, with the one button and the help of the
// editing topic.
void ReportRefusal(const char* refusal, const char* subject);

// Copies text into out (size bytes, terminated), keeping its start and its end
// around "..." when it has more than limit characters (limit < size).
void ShortenMiddle(const char* text, size_t limit, char* out, size_t size);
