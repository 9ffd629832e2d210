// The answers of the commands that are not built yet: nothing done.
#include "commands/later_commands.h"

int EditFieldInPlace(Browser&, int) { return 1; }
int EditRecord(Browser&) { return 1; }
void EditMemo(Browser&) {}
int ToggleDeleted(Browser&) { return 1; }
int SetDeletedOnMarked(Browser&, char) { return 1; }
void CopyFieldToClipboard(Browser&) {}
void EditHeader(Browser&) {}
int SearchDialog(Browser&) { return 0; }
int ConditionDialog(Browser&) { return 0; }
uint32_t NextTextMatch(Browser&, uint16_t, int*) { return 0; }
uint32_t NextConditionMatch(Browser&) { return 0; }
uint32_t MarkMatches(Browser&, bool) { return 0; }
void SearchReport(Browser&, uint32_t) {}
uint16_t ReplaceDialog(Browser&) { return 0; }
int ConfirmReplace(Browser&) { return 0; }
int BuildReplacement(Browser&, char* buffer) {
  buffer[0] = 0;
  return 0;
}
void ReplaceAll(Browser&, uint16_t, uint32_t) {}
void ReplaceReport(Browser&, uint32_t) {}
int ExportDialog(Browser&) { return 1; }
int ExportText(Browser&) { return 1; }
int ExportHtml(Browser&) { return 1; }
int ExportDbf(Browser&) { return 1; }
void ExportCompletion(Browser&, uint32_t) {}
int ImportRecords(Browser&) { return 1; }
void ColumnTotals(Browser&) {}
int PackTable(Browser&) { return 1; }
void LoadTemplate(Browser&) {}
void SaveTemplate(Browser&, int) {}
void DeleteTemplate(Browser&) {}
