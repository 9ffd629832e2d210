// Filling host dialog items at their cells with their texts.
#include "shell/dialog_builder.h"

#include <cstdio>

#include "shell/host_calls.h"

void SetItemText(FarDialogItem& item, const char* text) {
  std::snprintf(item.Data, sizeof item.Data, "%s", text);
}

void PlaceItem(FarDialogItem& item, int type, int x1, int y, int x2) {
  item.Type = type;
  item.X1 = x1;
  item.Y1 = item.Y2 = y;
  item.X2 = x2;
}

void PlaceBox(FarDialogItem& item, int x1, int y1, int x2, int y2, const char* title) {
  PlaceItem(item, DI_DOUBLEBOX, x1, y1, x2);
  item.Y2 = y2;
  SetItemText(item, title);
}

void PlaceText(FarDialogItem& item, int x, int y, const char* text) {
  PlaceItem(item, DI_TEXT, x, y);
  SetItemText(item, text);
}

void PlaceLabel(FarDialogItem& item, int x, int y, int message) { PlaceText(item, x, y, Msg(message)); }

void PlaceRule(FarDialogItem& item, int y) {
  PlaceItem(item, DI_TEXT, 0, y);
  item.Flags = DIF_SEPARATOR;
}

void PlaceEdit(FarDialogItem& item, int x1, int y, int x2, const char* text, const char* history) {
  PlaceItem(item, DI_EDIT, x1, y, x2);
  if (history) {
    item.History = history;
    item.Flags |= DIF_HISTORY;
  }
  SetItemText(item, text);
}

void PlaceFixedEdit(FarDialogItem& item, int x1, int y, int x2, const char* text, const char* mask) {
  PlaceItem(item, DI_FIXEDIT, x1, y, x2);
  if (mask) {
    item.Mask = mask;
    item.Flags |= DIF_MASKEDIT;
  }
  SetItemText(item, text);
}

void PlaceCheck(FarDialogItem& item, int x, int y, int message, bool on) {
  PlaceItem(item, DI_CHECKBOX, x, y);
  item.Selected = on ? 1 : 0;
  SetItemText(item, Msg(message));
}

void PlaceList(FarDialogItem& item, int x1, int y, int x2, FarList& list, int entry) {
  PlaceItem(item, DI_COMBOBOX, x1, y, x2);
  item.Flags = DIF_DROPDOWNLIST;
  item.ListItems = &list;
  if (entry >= 0 && entry < list.ItemsNumber) list.Items[entry].Flags |= LIF_SELECTED;
}

void PlaceListBox(FarDialogItem& item, int x1, int y1, int x2, int y2, FarList& list) {
  PlaceItem(item, DI_LISTBOX, x1, y1, x2);
  item.Y2 = y2;
  item.ListItems = &list;
}

void PlaceButton(FarDialogItem& item, int y, int message, bool isDefault) {
  PlaceItem(item, DI_BUTTON, 0, y);
  item.Flags = DIF_CENTERGROUP;
  item.DefaultButton = isDefault ? 1 : 0;
  SetItemText(item, Msg(message));
}

int ChosenEntry(const FarList& list) {
  for (int i = 0; i < list.ItemsNumber; ++i)
    if (list.Items[i].Flags & LIF_SELECTED) return i;
  return 0;
}

int ChosenEntry(const FarDialogItem& item, const FarList& list) {
  if (item.ListPos >= 0 && item.ListPos < list.ItemsNumber &&
      static_cast<const void*>(item.ListItems) != static_cast<const void*>(&list))
    return item.ListPos;
  return ChosenEntry(list);
}
