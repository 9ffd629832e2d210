// Replace (Ctrl+F7): the dialog, the new text of a field for the current
// match, the one-line question before each replacement, the unconfirmed run
// over every further match, and the count report. The replacement text keeps
// matched characters where it holds the wildcards: one per one-character
// wildcard, and runs sized so that the replacement covers the whole match.
//
// Every replace run ends:
//   E1 each step either moves the resume point inside the field to the right
//      or makes the field's text shorter; a zero-length match, or a store that
//      leaves the text as it was, moves past the match;
//   E2 a field whose edit text cannot be stored back (G, P, the system type,
//      Y and T of length 8, the "TOO LONG TO EDIT!" placeholder), or is a
//      memo reference (M), is never matched during a run, so nothing writes
//      it;
// and a run never leaves a record half replaced:
//   E3 the unconfirmed run replaces every match of a record in the record
//      buffer and then writes the record once, so the file holds each record
//      with all its replacements or with none; a failed write stops the run,
//      and the record's replacements are not counted.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "shell/browser.h"

// The search mode to replace in; 0 when cancelled.
uint16_t ReplaceDialog(Browser& b);
// What ConfirmReplace answers for the match on the screen.
enum ReplaceChoice : int { kReplaceCancel = 0, kReplaceThis = 1, kReplaceSkip = 2, kReplaceRest = 3 };
ReplaceChoice ConfirmReplace(Browser& b);
// Builds the field's new edit text for the current match into buffer
// (kReplaceBufferSize bytes, room for the longest expansion); answers the
// length of the inserted text.
inline constexpr int kReplaceBufferSize = 1024;
int BuildReplacement(Browser& b, char* buffer);
// Stores the replacement for the current match into the buffered record and
// writes it; sets continueOffset to where the run resumes (E1). Answers the
// record write's code.
int StoreReplacement(Browser& b);
// Where a skipped match lets the run resume: after the match, at least one
// character on.
int SkipOffset(const Browser& b);
// True when the current field's edit text can be stored back (E2).
bool FieldTakesReplacement(const DbfTable& table);
// Replaces every remaining match in the search mode; count is how many were
// replaced before.
void ReplaceAll(Browser& b, uint16_t mode, uint32_t count);
void ReplaceReport(Browser& b, uint32_t count);
