// Replace (Ctrl+F7) on the browse run: the dialog, the one-line question
// before each replacement, the confirmed replacement stored and written, the
// unconfirmed run over every further match (the job of replace_job.h, whose
// invariants E1 to E3 every run keeps) and the count report.
#pragma once

#include <cstdint>

#include "commands/replace_job.h"
#include "shell/browser.h"

// The search mode to replace in; 0 when cancelled.
uint16_t ReplaceDialog(Browser& b);
// What ConfirmReplace answers for the match on the screen.
enum ReplaceChoice : int { kReplaceCancel = 0, kReplaceThis = 1, kReplaceSkip = 2, kReplaceRest = 3 };
ReplaceChoice ConfirmReplace(Browser& b);
// Stores the replacement for the current match into the buffered record and
// writes it; sets continueOffset to where the run resumes (E1). A failed
// write is reported, a write another program's work refused by its own
// message (the caller then shows the table again); false then.
bool StoreReplacement(Browser& b);
// Where a skipped match lets the run resume: after the match, at least one
// character on.
int SkipOffset(const Browser& b);
// Replaces every remaining match in the search mode; count is how many were
// replaced before. A failure is reported (a write another program's work
// refused by its own message), then the count.
void ReplaceAll(Browser& b, uint16_t mode, uint32_t count);
void ReplaceReport(Browser& b, uint32_t count);
