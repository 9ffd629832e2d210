// The condition dialog: two rows of field list, operator list and value line
// (an edit line, or a masked line for date and date-time fields), the
// combinator between them, and its dialog procedure, which keeps each row's
// value line and type text in step with the field chosen and enables the
// second row only with a combinator. The fields offered are the shown
// columns, in display order, except the fields with no text value (G, P, B
// outside Visual FoxPro, the system type 0).
#include "commands/condition.h"

#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/title.h"
#include "screen/typed_text.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// Item ids double as indexes into the dialog's item array, and their order is relied on. Each row
// runs field, operator, text line, date line, so code reaches them as base + 1 to base + 3, and
// the second row is switched as the range kItemField2 to kItemDate2. The buttons stand after
// kItemRule, which is how a button's id is told from a cancelled dialog.
enum ConditionItem : int {
  kItemBox, kItemField1, kItemOp1, kItemText1, kItemDate1, kItemCombinator, kItemField2, kItemOp2,
  kItemText2, kItemDate2, kItemRule, kItemMark, kItemUnmark, kItemFind, kItemType1, kItemType2, kItemCount
};
// These counts size the shared block of list entries and also bound the stored operator and
// combinator before they are used as list positions.
constexpr int kOperatorCount = 6, kCombinatorCount = 5;
constexpr const char* kNoType = " N/A";

// Each walk that turns columns into list positions or back must use this same test, or positions
// and fields drift apart. A column with a negative field index has no field behind it and is left
// out.
bool Listable(const Browser& b, const ColumnDesc& c) {
  const FieldDesc* f = c.fieldIndex >= 0 ? FieldAt(b.table, static_cast<uint32_t>(c.fieldIndex)) : nullptr;
  return f && HasTextValue(f->form);
}

// The field index of the listable column at a list position; -1 when none.
int FieldAtPosition(const Browser& b, int position) {
  if (position < 0) return -1;
  // The short circuit makes only listable columns use up the position. With columns A, an unlisted
  // one, and C, position 1 drops to 0 at A, skips the second and answers C's field.
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next)
    if (Listable(b, *c) && position-- == 0) return c->fieldIndex;
  return -1;
}

// A negative index, as FieldAtPosition gives for no choice, yields kFormUnknown.
FieldForm FormOf(const Browser& b, int fieldIndex) {
  const FieldDesc* f = fieldIndex >= 0 ? FieldAt(b.table, static_cast<uint32_t>(fieldIndex)) : nullptr;
  return f ? f->form : kFormUnknown;
}

// The buffer must hold kTypeTextSize characters. With a valid field this moves the table's
// currentField as a side effect.
void TypeText(Browser& b, int fieldIndex, char* out) {
  if (fieldIndex < 0) {
    std::snprintf(out, kTypeTextSize, "%s", kNoType);
    return;
  }
  b.table.currentField = FieldAt(b.table, static_cast<uint32_t>(fieldIndex));
  FieldTypeText(b.table, out);
}

// Shows the value line that fits the field's type and hides the other.
void ShowValueLine(FarDialogItem& text, FarDialogItem& date, FieldForm form) {
  const bool dated = IsDateForm(form);
  // The mask is set even while the date line is hidden; a form that is not a date gets the plain
  // date mask.
  date.Mask = dated && form != kFormDate ? dateTimeEditTemplate : dateEditTemplate;
  text.Flags = dated ? text.Flags | DIF_HIDDEN : text.Flags & ~DIF_HIDDEN;
  date.Flags = dated ? date.Flags & ~DIF_HIDDEN : date.Flags | DIF_HIDDEN;
}

// Handed to ConditionProc as the dialog's parameter. It lives in the frame of ConditionDialog, so
// the pointer is good only while DialogEx runs.
struct DialogData {
  Browser* b;
  FarDialogItem* items;
};

// A new field in a row: its type text and the value line for its type.
void FieldChanged(HANDLE dialog, Browser& b, int textItem, int typeItem, int position) {
  FarDialogItem text{}, date{}, type{};
  // The items are fetched whole, altered and set back, so whatever else they hold, such as text
  // already typed, survives the change of field.
  SendDlg(dialog, DM_GETDLGITEM, textItem, reinterpret_cast<HostLong>(&text));
  SendDlg(dialog, DM_GETDLGITEM, textItem + 1, reinterpret_cast<HostLong>(&date));
  SendDlg(dialog, DM_GETDLGITEM, typeItem, reinterpret_cast<HostLong>(&type));
  const int field = FieldAtPosition(b, position);
  TypeText(b, field, type.Data);
  ShowValueLine(text, date, FormOf(b, field));
  SendDlg(dialog, DM_SETDLGITEM, textItem, reinterpret_cast<HostLong>(&text));
  SendDlg(dialog, DM_SETDLGITEM, textItem + 1, reinterpret_cast<HostLong>(&date));
  SendDlg(dialog, DM_SETDLGITEM, typeItem, reinterpret_cast<HostLong>(&type));
  SendDlg(dialog, DM_REDRAW, 0, 0);
}

// Position 0 counts as no combinator. Only the disable bit changes, so the second row keeps its
// field, operator and value while it is off.
void CombinatorChanged(HANDLE dialog, int position) {
  for (int id = kItemField2; id <= kItemDate2; ++id) {
    FarDialogItem item{};
    SendDlg(dialog, DM_GETDLGITEM, id, reinterpret_cast<HostLong>(&item));
    item.Flags = position != 0 ? item.Flags & ~DIF_DISABLE : item.Flags | DIF_DISABLE;
    SendDlg(dialog, DM_SETDLGITEM, id, reinterpret_cast<HostLong>(&item));
  }
  SendDlg(dialog, DM_REDRAW, 0, 0);
}

HostLong HOST_API ConditionProc(HANDLE dialog, int message, int param1, HostLong param2) {
  // The dialog data is the pointer stored at DN_INITDIALOG, hence the null test below for list
  // changes that arrive before it.
  auto* data = reinterpret_cast<DialogData*>(SendDlg(dialog, DM_GETDLGDATA, 0, 0));
  if (message == DN_INITDIALOG) {
    SendDlg(dialog, DM_SETDLGDATA, 0, param2);
    return 1;
  }
  if (message == DN_LISTCHANGE && data) {
    // For a list change, param1 is the item and param2 the newly chosen list position, not a field
    // index.
    const int position = static_cast<int>(param2);
    switch (param1) {
      case kItemField1: FieldChanged(dialog, *data->b, kItemText1, kItemType1, position); return 1;
      case kItemCombinator: CombinatorChanged(dialog, position); return 1;
      case kItemField2: FieldChanged(dialog, *data->b, kItemText2, kItemType2, position); return 1;
      default: break;
    }
  }
  return hostInfo.DefDlgProc(dialog, message, param1, param2);
}

// All five lists are slices of one block, so only block is freed. The choices are read back from
// these lists after the dialog closes.
struct Lists {
  FarListItem* block;
  FarList field[2], op[2], combinator;
};

// listable must equal the number of columns Listable accepts, since the fill loop below checks no
// bound. With 3 such columns the block has 6 + 12 + 5 = 23 entries.
bool AllocateLists(Browser& b, int listable, Lists* lists) {
  const int entries = 2 * listable + 2 * kOperatorCount + kCombinatorCount;
  lists->block = static_cast<FarListItem*>(RunAlloc(sizeof(FarListItem) * static_cast<size_t>(entries)));
  if (!lists->block) return false;
  FarListItem* next = lists->block;
  auto take = [&next](FarList& list, int count) {
    list = FarList{count, next};
    next += count;
  };
  take(lists->field[0], listable);
  take(lists->field[1], listable);
  take(lists->op[0], kOperatorCount);
  take(lists->op[1], kOperatorCount);
  take(lists->combinator, kCombinatorCount);
  int position = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    if (!Listable(b, *c)) continue;
    // Each row has its own copy of the entries because each list carries its own selection.
    for (int k = 0; k < 2; ++k)
      std::snprintf(lists->field[k].Items[position].Text, sizeof lists->field[k].Items[position].Text, "%.*s",
                    kColumnTitleMax, c->title);
    ++position;
  }
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kOperatorCount; ++i)
      std::snprintf(lists->op[k].Items[i].Text, sizeof lists->op[k].Items[i].Text, "%s", OperatorText(i));
  for (int i = 0; i < kCombinatorCount; ++i)
    std::snprintf(lists->combinator.Items[i].Text, sizeof lists->combinator.Items[i].Text, "%s", CombinatorText(i));
  return true;
}

// The list position of the first listable column showing the field, else 0.
int PositionOf(const Browser& b, int fieldIndex) {
  int position = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    if (!Listable(b, *c)) continue;
    // When several columns show the same field, the first one wins.
    if (c->fieldIndex == fieldIndex) return position;
    ++position;
  }
  return 0;
}

void PlaceRow(Browser& b, FarDialogItem* items, Lists& lists, int which, int y) {
  const int base = which == 0 ? kItemField1 : kItemField2;
  const ConditionArea& c = b.condition;
  // A remembered field that is no longer listed falls back to the first entry.
  const int position = PositionOf(b, c.conditionField[which]);
  PlaceList(items[base], 6, y, 18, lists.field[which], position);
  PlaceList(items[base + 1], 21, y, 24, lists.op[which], c.conditionOperator[which] < kOperatorCount ? c.conditionOperator[which] : 0);
  char text[kTextMax];
  std::snprintf(text, sizeof text, "%.*s", kTextMax - 1, c.conditionText[which]);
  // Both value lines get the same text, so the remembered value is there whichever of them the
  // field's type shows.
  PlaceEdit(items[base + 2], 27, y, 49, text, "TabulorCond");
  PlaceFixedEdit(items[base + 3], 27, y, 49, text, dateEditTemplate);
  const int field = FieldAtPosition(b, position);
  ShowValueLine(items[base + 2], items[base + 3], FormOf(b, field));
  const int typeItem = which == 0 ? kItemType1 : kItemType2;
  PlaceItem(items[typeItem], DI_TEXT, 27, y - 1);
  TypeText(b, field, items[typeItem].Data);
  items[typeItem].Flags = DIF_DISABLE;
}

// Condition which from its row: field, operator, the value line its type shows.
// False when the value of a text field holds a character the table's code
// page lacks (the box has said so).
bool TakeRow(Browser& b, const FarDialogItem* items, const Lists& lists, int which) {
  const int base = which == 0 ? kItemField1 : kItemField2;
  ConditionArea& c = b.condition;
  const int field = FieldAtPosition(b, ChosenEntry(lists.field[which]));
  c.conditionField[which] = static_cast<uint16_t>(field < 0 ? 0 : field);
  // The hidden line may hold stale text, so the line is picked by the same date test that
  // ShowValueLine uses.
  const FarDialogItem& line = items[IsDateForm(FormOf(b, field)) ? base + 3 : base + 2];
  char text[kTextMax];
  std::snprintf(text, sizeof text, "%.*s", kTextMax - 1, line.Data);
  if (hostFunctions.RTrim) hostFunctions.RTrim(text);
  std::memcpy(c.conditionText[which], text, kTextMax);
  c.conditionOperator[which] = static_cast<uint16_t>(ChosenEntry(lists.op[which]));
  // IsTextField judges the table's current field, so it is set first. By now the field, text and
  // operator are stored, even if the text is then refused; the conversion runs only for accepted
  // text.
  b.table.currentField = FieldAt(b.table, static_cast<uint32_t>(c.conditionField[which]));
  if (b.table.currentField && IsTextField(b.table) && !TypedTextFits(b, text, nullptr)) return false;
  ConvertConditionValue(b, which);
  return true;
}

}  // namespace

SearchAnswer ConditionDialog(Browser& b) {
  int listable = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next)
    if (Listable(b, *c)) ++listable;
  if (listable == 0) {
    ReportError(b, kErrNoNumeric);
    return kSearchCancelled;
  }
  Lists lists{};
  if (!AllocateLists(b, listable, &lists)) {
    ReportError(b, kErrMemory);
    return kSearchCancelled;
  }
  FarDialogItem items[kItemCount] = {};
  PlaceBox(items[kItemBox], 3, 1, 53, 12, Msg(MSearchTitle));
  items[kItemBox].Flags = DIF_LEFTTEXT;
  PlaceRow(b, items, lists, 0, 3);
  items[kItemField1].Focus = 1;
  PlaceList(items[kItemCombinator], 21, 5, 24, lists.combinator,
            b.condition.combinator < kCombinatorCount ? b.condition.combinator : 0);
  PlaceRow(b, items, lists, 1, 7);
  // The opening state must match what CombinatorChanged does later, as that runs only on a change.
  if (b.condition.combinator == kCombineNone)
    for (int id = kItemField2; id <= kItemDate2; ++id) items[id].Flags |= DIF_DISABLE;
  PlaceRule(items[kItemRule], 8);
  PlaceButton(items[kItemMark], 9, MMarkAll);
  if (b.markedCount >= RecordCount(b)) items[kItemMark].Flags |= DIF_DISABLE;
  PlaceButton(items[kItemUnmark], 9, MUnmarkAll);
  if (b.markedCount == 0) items[kItemUnmark].Flags |= DIF_DISABLE;
  PlaceButton(items[kItemFind], 11, MFind, true);

  DialogData data{&b, items};
  const int closedOn = hostInfo.DialogEx(hostInfo.ModuleNumber, -1, -1, 57, 14, "Cond", items, kItemCount, 0, 0,
                                         ConditionProc, reinterpret_cast<HostLong>(&data));
  // Mark, Unmark and Find are 11, 12 and 13, above kItemRule at 10; a cancelled dialog answers -1.
  bool taken = closedOn > kItemRule;
  if (taken) {
    taken = TakeRow(b, items, lists, 0);
    b.condition.combinator = static_cast<uint16_t>(ChosenEntry(lists.combinator));
    // The second row is read only if the first was accepted and a combinator is chosen, so a
    // disabled row leaves its stored condition alone.
    if (taken && b.condition.combinator != kCombineNone) taken = TakeRow(b, items, lists, 1);
  }
  // Freed only now, because TakeRow and the combinator read their choices from this block.
  RunFree(lists.block);
  if (!taken) return kSearchCancelled;

  b.flags |= ConditionSearch;
  DrawTitle(b, kTitleIndicator);
  if (closedOn == kItemFind) return kSearchFind;
  if (closedOn == kItemUnmark) return kSearchUnmark;
  // Only marking needs the mark set, so Find and Unmark return before it is made; if it cannot be
  // had, the search counts as cancelled.
  return EnsureMarkSet(b) ? kSearchMark : kSearchCancelled;
}
