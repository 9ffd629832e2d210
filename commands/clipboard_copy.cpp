// Ctrl+C and Ctrl+Ins: the value text of the current field ("Null" for a
// null field), in the screen's code page for text fields while the table
// code page is shown, without blanks at either end, to the clipboard.
#include "commands/clipboard_copy.h"

#include "engine/field_values.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

void CopyFieldToClipboard(Browser& b) {
  if (!b.currentColumn) return;
  if (ReadRecord(b.table, CursorRecord(b)) != kRecordOk) {
    ReportError(b, kErrRecord);
    return;
  }
  SelectField(b, *b.currentColumn);
  char text[kFieldTextSize];
  FieldText(b.table, text, true);
  if ((b.flags & TableCodePage) && IsTextField(b.table)) ToDisplay(b, text);
  hostFunctions.Trim(text);
  hostFunctions.CopyToClipboard(text);
}
