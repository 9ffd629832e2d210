// Filling host dialog items: each helper places one item (box, text, rule,
// edit line, fixed edit with mask, check box, drop-down list, list box,
// button) at its cells and gives it its text, by message number where the
// text comes from the language file. The item array belongs to the caller
// and starts zeroed; texts longer than an item's Data are cut at its end,
// never past it.
#pragma once

#include "shell/host_api.h"

// Type and cells of an item on one line (Y1 = Y2 = y).
void PlaceItem(FarDialogItem& item, int type, int x1, int y, int x2 = 0);
// A double box from (x1, y1) to (x2, y2) with a title.
void PlaceBox(FarDialogItem& item, int x1, int y1, int x2, int y2, const char* title);
// A text at (x, y): literally, or message number `message`.
void PlaceText(FarDialogItem& item, int x, int y, const char* text);
void PlaceLabel(FarDialogItem& item, int x, int y, int message);
// A separator line across the dialog at row y.
void PlaceRule(FarDialogItem& item, int y);
// An edit line from x1 to x2 holding `text`; `history` names its history
// list, or null for none.
void PlaceEdit(FarDialogItem& item, int x1, int y, int x2, const char* text, const char* history = nullptr);
// A fixed-width edit line with an input mask (null: no mask).
void PlaceFixedEdit(FarDialogItem& item, int x1, int y, int x2, const char* text, const char* mask = nullptr);
// A check box with the text of message `message`.
void PlaceCheck(FarDialogItem& item, int x, int y, int message, bool on);
// A drop-down list over `list`, entry `entry` selected.
void PlaceList(FarDialogItem& item, int x1, int y, int x2, FarList& list, int entry);
// A list box from (x1, y1) to (x2, y2) over `list`.
void PlaceListBox(FarDialogItem& item, int x1, int y1, int x2, int y2, FarList& list);
// A button in the centred group of row y; `isDefault` makes it the Enter button.
void PlaceButton(FarDialogItem& item, int y, int message, bool isDefault = false);
// The item's text: `text` cut to the size of Data.
void SetItemText(FarDialogItem& item, const char* text);
// The entry a drop-down list stood on when the dialog closed (0 when none is).
int ChosenEntry(const FarList& list);
// The entry a list box over `list` stood on when the dialog closed: the
// position the host left in the item (it shares its place with ListItems),
// else the selected entry.
int ChosenEntry(const FarDialogItem& item, const FarList& list);
