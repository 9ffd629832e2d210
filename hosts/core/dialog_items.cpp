// One dialog item's internal state: loading it from the caller's record
// (edit text, mask, list entries, last history), storing it back (texts,
// check states, the list's selected entry as LIF_SELECTED), its screen
// rectangle and the centre-group layout of a row.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hosts/core/dialog.h"
#include "hosts/core/history.h"

namespace {

std::string VisibleLabel(const FarDialogItem& it) {
  unsigned char hot = 0;
  return ListVisibleText(it.Data, (it.Flags & DIF_SHOWAMPERSAND) != 0, &hot);
}

// Columns the drawn label takes: 4 more than the text for check boxes, radio buttons and buttons
// with brackets. A button with two visible characters is 6 wide, or 2 with DIF_NOBRACKETS.
// ItemRect and DialogLayout both measure with this, so placing and hit testing agree.
int LabelWidth(const FarDialogItem& it) {
  const int text = static_cast<int>(VisibleLabel(it).size());
  switch (it.Type) {
    case DI_BUTTON: return text + ((it.Flags & DIF_NOBRACKETS) ? 0 : 4);
    case DI_CHECKBOX: case DI_RADIOBUTTON: return text + 4;
    default: return text;
  }
}

bool IsList(const FarDialogItem& it) { return it.Type == DI_COMBOBOX || it.Type == DI_LISTBOX; }

// Rebuilds the list state from the caller's array. The first entry flagged LIF_SELECTED wins and
// later ones are ignored; with none flagged the position becomes 0, and an empty or null list
// keeps the position of a fresh ListState.
void LoadList(DialogItemState* s) {
  s->list = ListState{};
  const FarList* list = s->item.ListItems;
  if (!list || !list->Items) return;
  for (int i = 0; i < list->ItemsNumber; ++i) {
    const FarListItem& li = list->Items[i];
    ListEntry e;
    // The length is bounded by the array, so a text that fills it without a terminating zero is
    // still read correctly.
    e.text.assign(li.Text, strnlen(li.Text, sizeof li.Text));
    e.separator = (li.Flags & LIF_SEPARATOR) != 0;
    e.disabled = (li.Flags & LIF_DISABLE) != 0;
    e.check = (li.Flags & LIF_CHECKED) ? 1 : 0;
    if ((li.Flags & LIF_SELECTED) && s->list.pos < 0) s->list.pos = i;
    s->list.entries.push_back(e);
  }
  if (s->list.pos < 0 && !s->list.entries.empty()) s->list.pos = 0;
}

}  // namespace

// Combo boxes count as edit items because their shown text lives in the edit line too; code that
// handles typing must exclude drop-down lists itself.
bool ItemIsEdit(const DialogItemState& s) {
  const int t = s.item.Type;
  return t == DI_EDIT || t == DI_FIXEDIT || t == DI_PSWEDIT || t == DI_COMBOBOX;
}

bool ItemFocusable(const DialogItemState& s) {
  const uint32_t f = s.item.Flags;
  if (f & (DIF_DISABLE | DIF_HIDDEN | DIF_NOFOCUS)) return false;
  switch (s.item.Type) {
    case DI_TEXT: case DI_VTEXT: case DI_SINGLEBOX: case DI_DOUBLEBOX: return false;
    default: return true;
  }
}

// The list is loaded before the text, since a drop-down list takes its text from the selected
// entry and not from Data.
void ItemLoad(DialogItemState* s, const FarDialogItem& from) {
  s->item = from;
  s->item.Data[sizeof s->item.Data - 1] = 0;
  // Kept as a flag at load time; ItemRect tests the flag and not X1 when it centres the label.
  s->centred = from.Type == DI_TEXT && from.X1 == -1;
  if (IsList(from)) LoadList(s);
  if (!ItemIsEdit(*s)) return;
  const bool masked = from.Type == DI_FIXEDIT && (from.Flags & DIF_MASKEDIT) && from.Mask;
  const int width = from.X2 - from.X1 + 1;
  int maxLength = static_cast<int>(sizeof from.Data) - 1;
  // An unmasked fixed edit holds as many characters as it is wide: X1 5 and X2 14 give 10, and the
  // minimum is 1. Other edits are limited by the size of Data.
  if (from.Type == DI_FIXEDIT && !masked) maxLength = std::max(width, 1);
  std::string text = s->item.Data;
  if (from.Type == DI_COMBOBOX && (from.Flags & DIF_DROPDOWNLIST))
    text = s->list.pos >= 0 ? s->list.entries[s->list.pos].text : std::string();
  // The last history entry only fills an empty field, so a text given by the caller takes
  // precedence.
  if (text.empty() && (from.Flags & DIF_HISTORY) && (from.Flags & DIF_USELASTHISTORY) &&
      from.Type != DI_COMBOBOX && from.History) {
    const std::vector<std::string> entries = HistoryEntries(from.History);
    if (!entries.empty()) text = entries.front();
  }
  EditInit(&s->edit, text, masked ? from.Mask : nullptr, maxLength);
  // Data is written back from the edit line, so both agree on the text that EditInit settled on.
  std::snprintf(s->item.Data, sizeof s->item.Data, "%s", s->edit.text.c_str());
}

void ItemStore(const DialogItemState& s, FarDialogItem* to, bool focused) {
  const FarList* list = s.item.ListItems;
  *to = s.item;
  to->Focus = focused ? 1 : 0;
  if (ItemIsEdit(s)) std::snprintf(to->Data, sizeof to->Data, "%s", s.edit.text.c_str());
  if (IsList(s.item) && list && list->Items)
    for (int i = 0; i < list->ItemsNumber; ++i) {
      // This writes into the caller's own list array and touches only LIF_SELECTED, so at most one
      // entry ends up selected and its other flags stay.
      uint32_t& flags = list->Items[i].Flags;
      flags = i == s.list.pos ? (flags | LIF_SELECTED) : (flags & ~LIF_SELECTED);
    }
}

// Turns coordinates relative to the dialog into console coordinates. Types not named in the switch
// keep all four edges; the right edge is never left of the left one.
HostSmallRect ItemRect(const DialogState* d, int i) {
  const FarDialogItem& it = d->items[i].item;
  int x1 = d->x1 + it.X1, y1 = d->y1 + it.Y1, x2 = d->x1 + it.X2, y2 = d->y1 + it.Y2;
  switch (it.Type) {
    case DI_TEXT: case DI_VTEXT:
      if (it.Flags & (DIF_SEPARATOR | DIF_SEPARATOR2)) {
        x1 = d->x1;
        x2 = d->x2;
      } else {
        // In a dialog from column 10 to 49, a label of 6 starts at 10 + (40 - 6) / 2 = 27 and ends
        // at 32.
        if (d->items[i].centred) x1 = d->x1 + (d->x2 - d->x1 + 1 - LabelWidth(it)) / 2;
        if (it.X2 <= it.X1 || d->items[i].centred) x2 = x1 + LabelWidth(it) - 1;
      }
      y2 = y1;
      break;
    case DI_BUTTON: case DI_CHECKBOX: case DI_RADIOBUTTON:
      x2 = x1 + LabelWidth(it) - 1;
      y2 = y1;
      break;
    case DI_EDIT: case DI_FIXEDIT: case DI_PSWEDIT: case DI_COMBOBOX:
      y2 = y1;
      break;
    default: break;
  }
  return HostSmallRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                       static_cast<int16_t>(std::max(x1, x2)), static_cast<int16_t>(y2)};
}

// Places each group side by side with one free column between items. In a width of 40, labels of 6
// and 10 total 17, so x starts at 11 and the items take columns 11 to 16 and 18 to 27.
void DialogLayout(DialogState* d) {
  const int width = d->x2 - d->x1 + 1;
  const size_t n = d->items.size();
  for (size_t i = 0; i < n;) {
    FarDialogItem& first = d->items[i].item;
    if (!(first.Flags & DIF_CENTERGROUP) || (first.Flags & DIF_HIDDEN)) {
      ++i;
      continue;
    }
    // A group: the consecutive centre-group items on the same row.
    size_t end = i;
    int total = 0;
    // The first item always passes this test, so end moves beyond i and the outer loop advances.
    while (end < n && (d->items[end].item.Flags & DIF_CENTERGROUP) &&
           d->items[end].item.Y1 == first.Y1) {
      total += LabelWidth(d->items[end].item) + (end > i ? 1 : 0);
      ++end;
    }
    int x = std::max((width - total) / 2, 0);
    for (size_t k = i; k < end; ++k) {
      FarDialogItem& it = d->items[k].item;
      const int w = LabelWidth(it);
      it.X1 = x;
      it.X2 = x + w - 1;
      x += w + 1;
    }
    i = end;
  }
}
