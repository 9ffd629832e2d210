// Commands that come in later versions. The key map already routes their keys
// here; until a command lands it answers "nothing done" (1, 0 matches, 0
// cancelled) and shows nothing, so no key can change the table or the screen
// by accident. Each command moves to its own file when it is built.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// Field and record editing: 0 when the record was written, else 1.
int EditFieldInPlace(Browser& b, int mode);  // mode 0 edit, 1 set null
int EditRecord(Browser& b);
void EditMemo(Browser& b);
// Deletion flags (self-drawing: 0 done), clipboard, table header.
int ToggleDeleted(Browser& b);
int SetDeletedOnMarked(Browser& b, char flag);
void CopyFieldToClipboard(Browser& b);
void EditHeader(Browser& b);
// Search and conditions: dialog results 0 cancelled, 1 find, 2 mark, 3 unmark.
int SearchDialog(Browser& b);
int ConditionDialog(Browser& b);
uint32_t NextTextMatch(Browser& b, uint16_t mode, int* fieldIndex);
uint32_t NextConditionMatch(Browser& b);
uint32_t MarkMatches(Browser& b, bool mark);
void SearchReport(Browser& b, uint32_t count);
// Replace: the dialog answers the search mode, 0 when cancelled.
uint16_t ReplaceDialog(Browser& b);
int ConfirmReplace(Browser& b);
int BuildReplacement(Browser& b, char* buffer);
void ReplaceAll(Browser& b, uint16_t mode, uint32_t count);
void ReplaceReport(Browser& b, uint32_t count);
// Export: the dialog answers 0 when an export is to run; writers 0 finished.
int ExportDialog(Browser& b);
int ExportText(Browser& b);
int ExportHtml(Browser& b);
int ExportDbf(Browser& b);
void ExportCompletion(Browser& b, uint32_t milliseconds);
// Import (0 when records were appended), totals, pack (0 redraw, 2 close).
int ImportRecords(Browser& b);
void ColumnTotals(Browser& b);
int PackTable(Browser& b);
// View templates.
void LoadTemplate(Browser& b);
void SaveTemplate(Browser& b, int interactive);
void DeleteTemplate(Browser& b);
