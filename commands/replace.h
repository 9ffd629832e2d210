// Replace (Ctrl+F7): the dialog, the replacement text of one match, the
// confirmation box, the unconfirmed run over every match, and its report.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// The search mode to replace in; 0 when cancelled.
uint16_t ReplaceDialog(Browser& b);
// What ConfirmReplace answers for the match on the screen.
enum ReplaceChoice : int { kReplaceCancel = 0, kReplaceThis = 1, kReplaceSkip = 2, kReplaceRest = 3 };
ReplaceChoice ConfirmReplace(Browser& b);
// Builds the field's new edit text for the current match into buffer
// (kReplaceBufferSize bytes); answers the length of the inserted text.
inline constexpr int kReplaceBufferSize = 1024;
int BuildReplacement(Browser& b, char* buffer);
// Replaces every remaining match in the search mode; count is how many were
// replaced before.
void ReplaceAll(Browser& b, uint16_t mode, uint32_t count);
void ReplaceReport(Browser& b, uint32_t count);
