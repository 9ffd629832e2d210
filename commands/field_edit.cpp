// Editing values: one field in place over its grid cell (Enter), setting a
// field null (Ctrl+Del), and the paged record editor (F4) saving in place or
// appending. Both editors start from the record as stored in the file, store
// only the lines whose text the user changed, and refuse an invalid date or
// date-time line with the field unchanged. A failed write or append is
// reported as error 2, a write another program's work refused by its own
// message, after which the table is shown again; the engine has then
// forgotten the buffered record, so nothing unsaved reaches the file later.
#include "commands/field_edit.h"

#include <cstring>

#include "commands/edit_notice.h"
#include "commands/field_line.h"
#include "commands/record_pages.h"
#include "screen/columns.h"
#include "screen/in_place_colours.h"
#include "screen/mark_set.h"
#include "screen/typed_text.h"
#include "screen/marks.h"
#include "screen/title.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// A failure reported; a write another program's work refused has the table
// shown again, as the file holds it now.
CommandResult Failed(Browser& b, int code, uint32_t record) {
  return ReportRecordFailure(b, code, record, kErrRecord) ? kCommandChanged : kCommandNothing;
}

CommandResult WriteBack(Browser& b) {
  const uint32_t record = b.table.bufferedRecord;
  const int written = WriteRecord(b.table);
  return written == kRecordOk ? kCommandChanged : Failed(b, written, record);
}

CommandResult SetNull(Browser& b) {
  const FieldDesc& f = *b.table.currentField;
  if (f.nullMask == 0 || !b.table.nullFlags) return kCommandNothing;
  b.table.nullFlags[f.nullByte] |= f.nullMask;
  return WriteBack(b);
}

// The one-line dialog over the current cell; false on Esc. A date line is as
// wide as its mask (moved left where the screen ends), and no line reaches
// past the right edge of the screen.
bool AskInPlace(Browser& b, const FieldLine& line, FarDialogItem& item) {
  int width = b.currentColumn->width - 1;
  int x1 = b.currentX;
  if (line.mask && width < line.width - 1) {
    width = line.width - 1;
    if (x1 + width > b.screenWidth) x1 = b.screenWidth > width ? b.screenWidth - width : 0;
  }
  int x2 = x1 + width - 1;
  if (x2 > b.screenWidth - 1) x2 = b.screenWidth - 1;
  if (x2 < x1) x2 = x1;
  const int y = b.cursorRow + 2;
  if (line.mask) PlaceFixedEdit(item, 0, 0, x2 - x1, line.text, line.mask);
  else PlaceEdit(item, 0, 0, x2 - x1, line.text);
  item.Focus = 1;
  item.DefaultButton = 1;
  return hostInfo.DialogEx(hostInfo.ModuleNumber, x1, y, x2, y, "Edit", &item, 1, 0,
                           FDLG_SMALLDIALOG | FDLG_NODRAWPANEL, InPlaceEditorProc, 0) >= 0;
}

// The notice of a line that was not stored: a date that is none, a number
// its standard field cannot hold, typed characters the table's code page
// lacks, a UTF-8 text longer than its field.
void RefuseLine(const Browser& b, const ColumnDesc& c, int store, const FieldLine& line) {
  if (store == kLineLacking) return LackingNotice(b, c.title, line.lacking);
  EditNotice(store == kLineNumberRefused ? MNumberRefused : store == kLineTooLong ? MUtf8TooLong : MEditBadDate,
             c.title);
}

}  // namespace

CommandResult EditFieldInPlace(Browser& b, InPlaceMode mode) {
  if (!b.currentColumn) return kCommandNothing;
  const uint32_t record = CursorRecord(b);
  const int read = ReadStoredRecord(b, record);
  if (read != kRecordOk) return Failed(b, read, record);
  SelectField(b, *b.currentColumn);
  if (!b.table.currentField) return kCommandNothing;
  if (mode == kSetNull) return SetNull(b);

  FieldLine shown;
  TakeFieldLine(b, &shown);
  // G, P and the system field have no text; a value too long to edit is
  // never stored back.
  if (!shown.editable) return kCommandNothing;
  FarDialogItem item{};
  if (!AskInPlace(b, shown, item)) return kCommandNothing;
  // The editor is modal, but a repaint may have read other records meanwhile,
  // and another program may have changed this one.
  const int again = ReadStoredRecord(b, record);
  if (again != kRecordOk) return Failed(b, again, record);
  SelectField(b, *b.currentColumn);
  const int store = PutFieldLine(b, shown, item.Data);
  if (store >= kLineRefused) {
    RefuseLine(b, *b.currentColumn, store, shown);
    return kCommandNothing;
  }
  return WriteBack(b);  // a confirmed edit always writes, changed or not
}

namespace {

constexpr uint16_t kNoColumn = UINT16_MAX;

// Stores the typed lines into the record buffer; false (the buffer read
// again from the file) when a line is refused, with that column's number in
// *refused (kNoColumn when the record cannot be read).
bool StoreLines(Browser& b, const RecordPages& rp, uint32_t record, uint16_t* refused) {
  const int read = ReadStoredRecord(b, record);
  if (read != kRecordOk) {
    Failed(b, read, record);
    *refused = kNoColumn;
    return false;
  }
  FieldLine shown;
  uint16_t index = 0;
  for (ColumnDesc* c = ShownHead(b); c; c = c->next, ++index) {
    SelectField(b, *c);
    TakeFieldLine(b, &shown);
    const FarDialogItem& item = rp.pages[rp.pageOf[index]].items[rp.itemOf[index]];
    const int store = PutFieldLine(b, shown, item.Data);
    if (store >= kLineRefused) {
      ReadStoredRecord(b, record);
      RefuseLine(b, *c, store, shown);
      *refused = index;
      return false;
    }
  }
  return true;
}

void FocusLine(RecordPages& rp, uint16_t column) {
  EditPage& p = rp.pages[rp.pageOf[column]];
  for (uint16_t i = 0; i < p.itemCount; ++i) p.items[i].Focus = 0;
  p.items[rp.itemOf[column]].Focus = 1;
}

// The new record takes only the shown values: hidden fields are blank (and
// not null), the system null-flags field keeps the shown fields' bits, and
// the record is live whatever the edited one was. It gets no block reference
// either (a memo, or an object: G, P, a dBase B): sharing the edited record's
// blocks, a later memo edit of one record would rewrite the other's memo in
// place. Objects the record holds itself (G, P of the system) are cleared
// with them.
CommandResult AppendEdited(Browser& b) {
  for (ColumnDesc* c = b.hiddenTail; c; c = c->prev) {
    SelectField(b, *c);
    if (b.table.currentField && b.table.currentField->form != kFormNullFlags) SetFieldText(b.table, "");
  }
  for (FieldDesc* f = b.table.firstField; f; f = f->next) {
    if (!IsReferenceForm(f->form) && !IsObjectForm(f->form)) continue;
    b.table.currentField = f;
    SetFieldText(b.table, "");
  }
  b.table.recordBuffer[0] = ' ';
  const int appended = AppendRecordAndCount(b.table);
  if (appended != kRecordOk) return Failed(b, appended, 0);
  if (DropOutgrownMarks(b)) MarksRefresh(b);
  DrawTitle(b, kTitleCount);
  return kCommandChanged;
}

}  // namespace

CommandResult EditRecord(Browser& b) {
  if (!ShownHead(b)) return kCommandNothing;
  // Said before anything is typed that cannot be saved.
  if (b.readOnly) {
    ReportError(b, kErrReadOnly);
    return kCommandNothing;
  }
  const uint32_t record = CursorRecord(b);
  if (ReadStoredRecord(b, record) != kRecordOk) {
    ReportError(b, kErrRecord);
    return kCommandNothing;
  }
  RecordPages rp;
  if (!BuildRecordPages(b, &rp)) return kCommandNothing;
  CommandResult result = kCommandNothing;
  for (uint16_t page = 0;;) {
    EditPage& p = rp.pages[page];
    const int chosen = hostInfo.Dialog(hostInfo.ModuleNumber, -1, -1, p.dialogWidth, p.nextRow + 4, "Edit",
                                       p.items, p.itemCount);
    if (chosen < 0) break;
    if (p.prevItem && chosen == p.prevItem) {
      --page;
      continue;
    }
    if (p.nextItem && chosen == p.nextItem) {
      ++page;
      continue;
    }
    if (chosen != p.saveItem && chosen != p.appendItem) break;
    if (b.readOnly) {
      ReportError(b, kErrReadOnly);
      break;
    }
    uint16_t refused = 0;
    if (!StoreLines(b, rp, record, &refused)) {
      if (refused == kNoColumn) {
        result = kCommandChanged;  // the table as the file holds it now
        break;
      }
      FocusLine(rp, refused);  // back to the line to mend
      page = rp.pageOf[refused];
      continue;
    }
    result = chosen == p.saveItem ? WriteBack(b) : AppendEdited(b);
    break;
  }
  FreeRecordPages(&rp);
  return result;
}
