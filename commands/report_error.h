// The one way failures reach the user: a warning box with one button whose
// lines are chosen by the error code (the table's path for codes below 4, the
// export name for 21 … 40, the memo temporary file from 41 to 224; codes from
// 225 on show the message of their own number, kErrTableKind with the table's
// path). A path too long for the box is shortened in the middle with "...".
#pragma once

#include <cstddef>

#include "shell/browser.h"

// Shows the box and returns when it is closed; the answer is the host's.
int ReportError(const Browser& b, int code);
// The box of the table's path (as for codes below 4) with message number
// `message` as its main line.
int ReportTableMessage(const Browser& b, int message);
// The box of an export's or an import's file (as for codes 21 to 40, with
// the file's path in place of the export name) and a composed main line.
int ReportFileLine(const Browser& b, const char* file, const char* mainLine);

// Copies text into out (size bytes, terminated), keeping its start and its end
// around "..." when it has more than limit characters (limit < size).
void ShortenMiddle(const char* text, size_t limit, char* out, size_t size);
