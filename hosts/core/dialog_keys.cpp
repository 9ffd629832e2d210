// The dialog's own handling of keys and mouse clicks, after the procedure
// let them through: Esc and F10 cancel, Enter presses the focused or the
// default button (or closes on a list box entry), Tab and the arrows move
// the focus, Space toggles, lists scroll, combo boxes and histories drop
// down, F1 shows the help topic the procedure answers to DN_HELP.
#include <algorithm>
#include <cctype>

#include "hosts/core/colours.h"
#include "hosts/core/dialog.h"
#include "hosts/core/help.h"
#include "hosts/core/history.h"

namespace {

int Count(const DialogState* d) { return static_cast<int>(d->items.size()); }

bool IsDropDownList(const DialogItemState& s) {
  return s.item.Type == DI_COMBOBOX && (s.item.Flags & DIF_DROPDOWNLIST);
}

void SyncData(DialogItemState* s) {
  std::snprintf(s->item.Data, sizeof s->item.Data, "%s", s->edit.text.c_str());
}

// A nonzero answer to DN_BTNCLICK means the procedure dealt with the press and the dialog stays
// open. On 0 the dialog tries to close with the item's number as exit code, unless DIF_BTNNOCLOSE
// is set.
void Press(DialogState* d, int id) {
  DialogItemState& s = d->items[id];
  if (!DialogSend(d, DN_BTNCLICK, id, 0) && !(s.item.Flags & DIF_BTNNOCLOSE))
    DialogTryClose(d, id);
  d->dirty = true;
}

// Walks back to the item that starts the group, then sets one radio button and clears the others
// up to the next DIF_GROUP. With radio buttons 3 to 6 and groups starting at 3 and 5, choosing 6
// clears 5 and leaves 3 and 4 alone.
void SetRadio(DialogState* d, int id) {
  int first = id;
  while (first > 0 && !(d->items[first].item.Flags & DIF_GROUP) &&
         d->items[first - 1].item.Type == DI_RADIOBUTTON)
    --first;
  for (int i = first; i < Count(d) && d->items[i].item.Type == DI_RADIOBUTTON; ++i) {
    if (i > first && (d->items[i].item.Flags & DIF_GROUP)) break;
    d->items[i].item.Selected = i == id ? 1 : 0;
  }
}

// Here a nonzero answer to DN_BTNCLICK accepts the change, the reverse of its meaning in Press. A
// negative state asks for the next one; radio buttons ignore the argument.
void Toggle(DialogState* d, int id, int state) {
  DialogItemState& s = d->items[id];
  if (s.item.Type == DI_RADIOBUTTON) {
    if (DialogSend(d, DN_BTNCLICK, id, 1)) SetRadio(d, id);
  } else {
    // With DIF_3STATE the states run 0, 1, 2 and back to 0.
    if (state < 0) state = (s.item.Flags & DIF_3STATE) ? (s.item.Selected + 1) % 3 : !s.item.Selected;
    // Selected changes after the procedure has agreed, so during DN_BTNCLICK it still reads the
    // old state from the item.
    if (DialogSend(d, DN_BTNCLICK, id, state)) s.item.Selected = state;
  }
  d->dirty = true;
}

void Activate(DialogState* d, int id) {
  const int type = d->items[id].item.Type;
  if (type == DI_BUTTON) Press(d, id);
  else if (type == DI_CHECKBOX || type == DI_RADIOBUTTON) Toggle(d, id, -1);
}

// Rows left for entries once the frame has taken one at the top and one at the bottom: a list 8
// rows high shows 6, or 8 with DIF_LISTNOBOX. At least 1 is returned, even for a list too low to
// have room.
int ListRows(const DialogState* d, int id) {
  const HostSmallRect r = ItemRect(d, id);
  const int inset = (d->items[id].item.Flags & DIF_LISTNOBOX) ? 0 : 1;
  return std::max(r.Bottom - r.Top + 1 - 2 * inset, 1);
}

// The single path for moving a list box entry by key or click. The procedure can refuse with 0,
// and no message is sent when the position would not change.
void ListTo(DialogState* d, int id, int pos) {
  DialogItemState& s = d->items[id];
  if (pos < 0 || pos == s.list.pos) return;
  if (DialogSend(d, DN_LISTCHANGE, id, pos)) s.list.pos = pos;
  ListNormalize(&s.list, ListRows(d, id));
  d->dirty = true;
}

// Answers true for each key it knows even if the position stays put, so an arrow at the end of the
// list does not go on to move the focus.
bool ListKey(DialogState* d, int id, int key) {
  ListState& l = d->items[id].list;
  const bool wrap = d->items[id].item.Flags & DIF_LISTWRAPMODE;
  const int rows = ListRows(d, id);
  int p = l.pos;
  switch (key) {
    case KEY_UP: case KEY_MSWHEEL_UP: p = ListStep(l, p, -1, wrap); break;
    case KEY_DOWN: case KEY_MSWHEEL_DOWN: p = ListStep(l, p, 1, wrap); break;
    // Home steps forward from just before the first entry and End steps back from just past the
    // last, which leaves the choice of the landing entry to ListStep.
    case KEY_HOME: p = ListStep(l, -1, 1, false); break;
    case KEY_END: p = ListStep(l, static_cast<int>(l.entries.size()), -1, false); break;
    // A page is one row less than the list shows: 10 rows move by 9 steps. Paging never wraps,
    // whatever DIF_LISTWRAPMODE says.
    case KEY_PGUP: for (int i = 0; i < rows - 1; ++i) p = ListStep(l, p, -1, false); break;
    case KEY_PGDN: for (int i = 0; i < rows - 1; ++i) p = ListStep(l, p, 1, false); break;
    default: return false;
  }
  ListTo(d, id, p);
  return true;
}

// Finds the first item whose label marks this character, ignoring case, or -1. The item found may
// be a plain label that cannot take the focus; HotKey deals with that.
int HotKeyItem(const DialogState* d, int key) {
  int c = key & 0xFFFF;
  // Only a bare key or one with Alt alone can be a hot key; other modifier combinations are turned
  // away.
  if ((key & KEY_CTRLMASK) != KEY_ALT && (key & KEY_CTRLMASK) != 0) return -1;
  if (c <= 0x20 || c > 0xFF) return -1;
  for (int i = 0; i < Count(d); ++i) {
    const FarDialogItem& it = d->items[i].item;
    if ((it.Flags & (DIF_SHOWAMPERSAND | DIF_HIDDEN | DIF_DISABLE)) || it.Type == DI_USERCONTROL)
      continue;
    unsigned char hot = 0;
    ListVisibleText(it.Data, false, &hot);
    if (hot && std::toupper(hot) == std::toupper(c)) return i;
  }
  return -1;
}

// The procedure can veto with 0. A label only passes the focus on to the next focusable item,
// while a focusable item is also activated, so a button's hot key presses it.
void HotKey(DialogState* d, int id) {
  if (!DialogSend(d, DN_HOTKEY, id, 0)) return;
  if (!ItemFocusable(d->items[id])) {  // a label gives the focus to the next item
    for (int i = id + 1; i < Count(d); ++i)
      if (ItemFocusable(d->items[i])) {
        DialogSetFocus(d, i);
        return;
      }
    return;
  }
  DialogSetFocus(d, id);
  Activate(d, id);
}

// The focused item decides first: a drop-down list opens, a list box closes the dialog, a button
// is pressed even if another item is the default. Otherwise the first enabled default item acts,
// and without one the dialog tries to close with the focused item's number.
void Enter(DialogState* d) {
  const int f = d->focus;
  if (f >= 0) {
    const DialogItemState& s = d->items[f];
    if (IsDropDownList(s)) return DialogOpenDropDown(d, f);
    if (s.item.Type == DI_LISTBOX) return DialogTryClose(d, f);
    if (s.item.Type == DI_BUTTON) return Press(d, f);
    if (s.item.DefaultButton) return DialogTryClose(d, f);
  }
  for (int i = 0; i < Count(d); ++i)
    if (d->items[i].item.DefaultButton && !(d->items[i].item.Flags & DIF_DISABLE)) {
      if (d->items[i].item.Type == DI_BUTTON) return Press(d, i);
      return DialogTryClose(d, i);
    }
  DialogTryClose(d, f);
}

void Help(DialogState* d) {
  // The dialog's own topic goes along as the last argument, and DialogDefault hands it back, so a
  // dialog without a procedure shows that topic. A null or empty answer shows nothing.
  const HostLong topic = DialogSend(d, DN_HELP, d->focus, reinterpret_cast<HostLong>(d->helpTopic));
  const char* t = reinterpret_cast<const char*>(topic);
  if (t && *t) HelpShowPluginTopic(t);
  d->dirty = true;
}

}  // namespace

// An edit field needs both DIF_HISTORY and a non-empty history name. DialogMouse also relies on
// this answer to extend the item by one column for the click that opens the list.
bool DialogHasDropDown(const DialogItemState& s) {
  if (s.item.Type == DI_COMBOBOX) return true;
  return (s.item.Type == DI_EDIT) && (s.item.Flags & DIF_HISTORY) && s.item.History &&
         *s.item.History;
}

void DialogSetFocus(DialogState* d, int id) {
  if (id < 0 || id >= Count(d) || id == d->focus || !ItemFocusable(d->items[id])) return;
  if (d->focus >= 0) {
    const HostLong keep = DialogSend(d, DN_KILLFOCUS, d->focus, 0);
    // Any answer naming another existing item keeps the focus where it is; the focus does not go
    // to the item named. -1 lets the change proceed. Callers that depend on the move must compare
    // d->focus afterwards.
    if (keep >= 0 && keep < Count(d) && keep != id) return;
  }
  d->focus = id;
  DialogSend(d, DN_GOTFOCUS, id, 0);
  d->dirty = true;
}

void DialogMoveFocus(DialogState* d, int delta) {
  const int n = Count(d);
  for (int step = 1; step <= n; ++step) {
    // Adding n keeps the index from going negative: with 5 items, focus 0 and delta -1, the first
    // try is (0 - 1 + 5) % 5 = 4. The last step comes back to the starting item, and an empty
    // dialog never enters the loop, so n is not 0 here.
    const int i = ((d->focus < 0 ? 0 : d->focus) + delta * step % n + n) % n;
    if (ItemFocusable(d->items[i])) return DialogSetFocus(d, i);
  }
}

// Runs the list window until the user chooses or leaves it, then puts the choice into the edit
// line. It works on its own copy of the entries, so leaving without a choice changes neither text
// nor position.
void DialogOpenDropDown(DialogState* d, int id) {
  DialogItemState& s = d->items[id];
  if (!DialogHasDropDown(s)) return;
  const HostSmallRect r = ItemRect(d, id);
  ListWindow w;
  w.x = r.Left - 1;
  w.y = r.Top + 1;
  w.minWidth = r.Right - r.Left;
  w.doubleFrame = false;
  w.colours = ListColours{kColMenu, kColMenuSelected, kColMenuBox, kColMenuBox, kColMenuDisabled};
  const bool history = s.item.Type != DI_COMBOBOX;
  if (history) {
    for (const std::string& text : HistoryEntries(s.item.History)) w.list.entries.push_back({text});
    w.list.pos = 0;
  } else {
    w.list = s.list;
  }
  if (w.list.entries.empty()) return;
  const int chosen = ListWindowRun(&w);
  d->dirty = true;
  if (chosen < 0) return;
  if (history) {
    EditSetText(&s.edit, w.list.entries[chosen].text);
    // Cleared after the text is set, so a text picked from the history counts as edited.
    s.edit.unchanged = false;
    // Data must be up to date before DN_EDITCHANGE, because the procedure receives a pointer to
    // this very item.
    SyncData(&s);
    DialogSend(d, DN_EDITCHANGE, id, reinterpret_cast<HostLong>(&s.item));
    return;
  }
  // Choosing the current entry again sends no message, and a refused change keeps the old
  // position.
  if (chosen != s.list.pos && DialogSend(d, DN_LISTCHANGE, id, chosen)) s.list.pos = chosen;
  // The text is set from whatever entry is now current, so picking the same entry again also
  // restores it over text typed into the field.
  if (s.list.pos >= 0) {
    EditSetText(&s.edit, s.list.entries[s.list.pos].text);
    SyncData(&s);
  }
  // The procedure may have drawn the dialog while the list still stood on
  // the old entry.
  d->dirty = true;
}

// The order decides who gets a key: closing, help and focus keys come first, then the focused list
// or edit line, then toggling, arrows and finally hot keys. Cancelling closes with -1 and
// KEY_BREAK with -2, both outside the range of item numbers.
void DialogDefaultKey(DialogState* d, int key) {
  const int f = d->focus;
  DialogItemState* s = f >= 0 ? &d->items[f] : nullptr;
  switch (key) {
    case KEY_ESC: case KEY_F10: return DialogTryClose(d, -1);
    case KEY_BREAK: return DialogTryClose(d, -2);
    case KEY_F1: return Help(d);
    case KEY_TAB: return DialogMoveFocus(d, 1);
    case KEY_SHIFT | KEY_TAB: return DialogMoveFocus(d, -1);
    case KEY_ENTER: case KEY_CTRL | KEY_ENTER: return Enter(d);
    case KEY_CTRL | KEY_DOWN: case KEY_ALT | KEY_DOWN:
      if (s) DialogOpenDropDown(d, f);
      return;
    default: break;
  }
  if (!s) return;
  if (s->item.Type == DI_LISTBOX && ListKey(d, f, key)) return;
  const int type = s->item.Type;
  // Read-only fields and drop-down lists skip the edit line, so their arrow keys go on to move the
  // focus.
  if (ItemIsEdit(*s) && !IsDropDownList(*s) && !(s->item.Flags & DIF_READONLY)) {
    bool changed = false;
    // EditKey may use a key without altering the text, as a cursor move would; DN_EDITCHANGE is
    // sent only for a real change.
    if (EditKey(&s->edit, key, &changed)) {
      d->dirty = true;
      if (changed) {
        SyncData(s);
        DialogSend(d, DN_EDITCHANGE, f, reinterpret_cast<HostLong>(&s->item));
      }
      return;
    }
  }
  if ((type == DI_BUTTON || type == DI_CHECKBOX || type == DI_RADIOBUTTON) && key == KEY_SPACE)
    return Activate(d, f);
  if (type == DI_CHECKBOX && (key == KEY_ADD || key == '+')) return Toggle(d, f, 1);
  if (type == DI_CHECKBOX && (key == KEY_SUBTRACT || key == '-')) return Toggle(d, f, 0);
  switch (key) {
    case KEY_UP: case KEY_LEFT: return DialogMoveFocus(d, -1);
    case KEY_DOWN: case KEY_RIGHT: return DialogMoveFocus(d, 1);
    default: break;
  }
  // In an edit item a bare character must not set off a hot key, so only Alt with the character
  // does; on a button or check box the bare character is enough.
  const bool typing = ItemIsEdit(*s) && !IsDropDownList(*s) && (key & KEY_CTRLMASK) == 0;
  if (!typing) {
    const int hot = HotKeyItem(d, key);
    if (hot >= 0) HotKey(d, hot);
  }
}

// A nonzero answer to DN_KEY ends the handling of the key. Keys with a bit of 0x00C00000 set go to
// the default handling without DN_KEY.
void DialogKey(DialogState* d, int key) {
  if ((key & 0x00C00000) || !DialogSend(d, DN_KEY, d->focus, key)) DialogDefaultKey(d, key);
}

void DialogMouse(DialogState* d, const HostMouseEvent& ev) {
  const int mx = ev.dwMousePosition.X, my = ev.dwMousePosition.Y;
  // The procedure gets a pointer to this copy, so nothing it writes there affects the handling
  // below, which reads ev.
  HostMouseEvent rec = ev;
  if (mx < d->x1 || mx > d->x2 || my < d->y1 || my > d->y2) {
    // Outside: the procedure may take it; else the left button acts as Esc
    // and the right one as Enter, keys the procedure sees in DN_KEY first.
    if (DialogSend(d, DN_MOUSECLICK, -1, reinterpret_cast<HostLong>(&rec))) return;
    if (ev.dwButtonState & kMouseLeftButton) DialogKey(d, KEY_ESC);
    else if (ev.dwButtonState & kMouseRightButton) DialogKey(d, KEY_ENTER);
    return;
  }
  int id = -1;
  HostSmallRect hit{};
  // Searched from the last item back, so where rectangles overlap, a later item such as a button
  // inside a frame gets the click. Hidden items let it through.
  for (int i = Count(d) - 1; i >= 0 && id < 0; --i) {
    if (d->items[i].item.Flags & DIF_HIDDEN) continue;
    HostSmallRect r = ItemRect(d, i);
    if (DialogHasDropDown(d->items[i])) ++r.Right;
    if (mx >= r.Left && mx <= r.Right && my >= r.Top && my <= r.Bottom) {
      id = i;
      hit = r;
    }
  }
  if (id < 0) return;  // the dialog's own body: nothing to click
  if (d->items[id].item.Type == DI_USERCONTROL) {
    // A user control gets positions relative to its own corner: a click at 25, 8 on an item
    // starting at 20, 5 arrives as 5, 3.
    rec.dwMousePosition.X = static_cast<int16_t>(mx - hit.Left);
    rec.dwMousePosition.Y = static_cast<int16_t>(my - hit.Top);
  }
  if (DialogSend(d, DN_MOUSECLICK, id, reinterpret_cast<HostLong>(&rec))) return;
  const bool left = ev.dwButtonState & kMouseLeftButton;
  DialogItemState& s = d->items[id];
  if (!left || !ItemFocusable(s)) return;
  DialogSetFocus(d, id);
  // The procedure may have kept the focus elsewhere in DN_KILLFOCUS; then the click must not act
  // on this item.
  if (d->focus != id) return;
  switch (s.item.Type) {
    case DI_BUTTON: case DI_CHECKBOX: case DI_RADIOBUTTON: Activate(d, id); break;
    case DI_COMBOBOX: DialogOpenDropDown(d, id); break;
    case DI_LISTBOX: {
      const int inset = (s.item.Flags & DIF_LISTNOBOX) ? 0 : 1;
      // A click on the top frame gives row -1 and one on the bottom frame gives the row count, so
      // both fail the range test. Row 2 with the list scrolled to entry 10 means entry 12.
      const int row = my - hit.Top - inset;
      if (row >= 0 && row < ListRows(d, id)) {
        const int pos = s.list.top + row;
        if (pos < static_cast<int>(s.list.entries.size()) && !s.list.entries[pos].separator &&
            !s.list.entries[pos].disabled)
          ListTo(d, id, pos);
        if (ev.dwEventFlags & kMouseDoubleClick) DialogTryClose(d, id);
      }
      break;
    }
    case DI_EDIT: case DI_FIXEDIT: case DI_PSWEDIT:
      // For a field with a drop-down, hit.Right already includes the extra column. A field from 10
      // to 29 has hit.Right 30, so only column 30 opens the list and the others place the cursor.
      if (mx > hit.Right - (DialogHasDropDown(s) ? 1 : 0) && DialogHasDropDown(s))
        DialogOpenDropDown(d, id);
      else
        EditClick(&s.edit, mx - hit.Left);
      break;
    default: break;
  }
  d->dirty = true;
}
