// SendDlgMessage: the DM_* messages a plug-in sends to an open dialog.
// Messages from DM_USER on go to the dialog procedure unchanged; an unknown
// message, an item number out of range or a handle that is no open dialog
// answers 0.
#include <algorithm>
#include <cstring>

#include "hosts/core/dialog.h"
#include "hosts/core/history.h"

namespace {

bool ValidItem(const DialogState* d, int id) {
  return id >= 0 && id < static_cast<int>(d->items.size());
}

// Reads at most length bytes, so the text needs no terminating zero within them. For edit items
// Data receives what the edit line holds afterwards, which keeps the two in step.
void SetText(DialogItemState* s, const char* text, size_t length) {
  std::string t(text, strnlen(text, length));
  if (ItemIsEdit(*s)) {
    EditSetText(&s->edit, t);
    t = s->edit.text;
  }
  std::snprintf(s->item.Data, sizeof s->item.Data, "%s", t.c_str());
}

// Moves the dialog without changing its size. In absolute mode a coordinate of -1 means centred:
// 40 columns in a console of 80 give (80 - 39 - 1) / 2 = 20. In relative mode -1 is an ordinary
// step left or up.
void Move(DialogState* d, bool absolute, const HostCoord* c) {
  const int w = d->x2 - d->x1, h = d->y2 - d->y1;
  const HostConsole& con = Host().console;
  if (absolute) {
    d->x1 = c->X == -1 ? std::max((con.width - w - 1) / 2, 0) : c->X;
    d->y1 = c->Y == -1 ? std::max((con.height - h - 1) / 2, 0) : c->Y;
  } else {
    d->x1 += c->X;
    d->y1 += c->Y;
  }
  d->x2 = d->x1 + w;
  d->y2 = d->y1 + h;
  d->dirty = true;
}

// DM_ENABLE and DM_SHOWITEM: p2 0 sets the flag that turns the item off,
// a positive p2 clears it, -1 only asks; answers whether it was on.
HostLong SwitchOff(DialogState* d, FarDialogItem* it, uint32_t offFlag, HostLong p2) {
  // Read before the flag changes, because the answer describes the state before the message.
  const bool wasOn = !(it->Flags & offFlag);
  if (p2 == 0) it->Flags |= offFlag;
  else if (p2 > 0) it->Flags &= ~offFlag;
  d->dirty = true;
  return wasOn;
}

// Row in the high 16 bits, column in the low 16: column 20, row 5 gives 327700. The mask stops a
// negative column from overwriting the row.
HostLong PackRect(const DialogState* d) {
  return static_cast<HostLong>((d->y1 << 16) | (d->x1 & 0xFFFF));
}

// The id must already be checked, since it indexes the items directly; DialogMessage does so. What
// p2 means, a number or a pointer to some record, depends on the message.
HostLong ItemMessage(DialogState* d, int msg, int id, HostLong p2) {
  DialogItemState& s = d->items[id];
  FarDialogItem& it = s.item;
  switch (msg) {
    case DM_GETDLGITEM:
      if (!p2) return 0;
      // ItemStore also updates the LIF_SELECTED flags in the list array the item points to, so the
      // caller sees the current selection there.
      ItemStore(s, reinterpret_cast<FarDialogItem*>(p2), id == d->focus);
      return 1;
    case DM_SETDLGITEM: {
      const FarDialogItem* from = reinterpret_cast<const FarDialogItem*>(p2);
      // An item keeps its type for life; a record of another type is refused.
      if (!from || from->Type != it.Type) return 0;
      // ItemLoad sets up the edit line anew. If the text turns out the same, the cursor and the
      // unchanged flag are put back, so a procedure that rewrites an item while the user types
      // does not make the cursor jump.
      const EditLine kept = s.edit;
      ItemLoad(&s, *from);
      if (ItemIsEdit(s) && kept.text == s.edit.text) {
        s.edit.cursor = std::min(kept.cursor, static_cast<int>(s.edit.text.size()));
        s.edit.unchanged = kept.unchanged;
      }
      // The new flags may have disabled or hidden the focused item, so the focus moves on to the
      // next one that can take it.
      if (id == d->focus && !ItemFocusable(s)) DialogMoveFocus(d, 1);
      d->dirty = true;
      return 1;
    }
    case DM_ENABLE: return SwitchOff(d, &it, DIF_DISABLE, p2);
    case DM_SHOWITEM: return SwitchOff(d, &it, DIF_HIDDEN, p2);
    // The answer is whether the focus really arrived, as the procedure or the item's flags may
    // have prevented it.
    case DM_SETFOCUS: DialogSetFocus(d, id); return d->focus == id;
    case DM_GETTEXTLENGTH: return static_cast<HostLong>(std::strlen(it.Data));
    case DM_GETTEXTPTR:
      if (p2) std::strcpy(reinterpret_cast<char*>(p2), it.Data);
      return static_cast<HostLong>(std::strlen(it.Data));
    case DM_SETTEXTPTR:
      if (!p2) return 0;
      SetText(&s, reinterpret_cast<const char*>(p2), sizeof it.Data - 1);
      d->dirty = true;
      return 1;
    case DM_GETTEXT: {
      FarDialogItemData* data = reinterpret_cast<FarDialogItemData*>(p2);
      const int len = static_cast<int>(std::strlen(it.Data));
      if (!data) return len;
      // A positive PtrLength limits the characters copied and does not count the terminating zero:
      // a text of 10 with PtrLength 4 copies 4 and writes the zero at index 4, so the buffer needs
      // 5 bytes.
      const int n = data->PtrLength > 0 ? std::min(len, data->PtrLength) : len;
      if (data->PtrData) {
        std::memcpy(data->PtrData, it.Data, n);
        data->PtrData[n] = 0;
      }
      data->PtrLength = n;
      return n;
    }
    case DM_SETTEXT: {
      const FarDialogItemData* data = reinterpret_cast<const FarDialogItemData*>(p2);
      if (!data || !data->PtrData) return 0;
      // A length of 0 or less means the text ends at its terminating zero, with the size of Data
      // as the upper bound.
      SetText(&s, data->PtrData, data->PtrLength > 0 ? data->PtrLength : sizeof it.Data - 1);
      d->dirty = true;
      return static_cast<HostLong>(std::strlen(it.Data));
    }
    case DM_SETMAXTEXTLENGTH: {
      const int old = s.edit.maxLength;
      // Only the limit changes here, not the text already in the field; 0 or a negative value just
      // asks for the current limit.
      if (p2 > 0) s.edit.maxLength = static_cast<int>(std::min<HostLong>(p2, sizeof it.Data - 1));
      return old;
    }
    case DM_GETCHECK: return it.Selected;
    case DM_SETCHECK: {
      const int old = it.Selected;
      // Toggling turns any nonzero state into 0, so a third state of 2 becomes 0 and not 1. No
      // DN_BTNCLICK is sent for a state set by message.
      it.Selected = p2 == BSTATE_TOGGLE ? !old : static_cast<int>(p2);
      d->dirty = true;
      return old;
    }
    case DM_LISTGETCURPOS: {
      if (FarListPos* pos = reinterpret_cast<FarListPos*>(p2)) {
        pos->SelectPos = s.list.pos;
        pos->TopPos = s.list.top;
      }
      return s.list.pos;
    }
    case DM_LISTSETCURPOS: {
      const FarListPos* pos = reinterpret_cast<const FarListPos*>(p2);
      if (!pos || s.list.entries.empty()) return s.list.pos;
      // Out-of-range positions are clamped: with 5 entries, 12 becomes 4 and -1 becomes 0. The
      // empty list was turned away above because it has no valid position to clamp to.
      s.list.pos = std::clamp(pos->SelectPos, 0, static_cast<int>(s.list.entries.size()) - 1);
      // A negative TopPos leaves the scroll position alone.
      if (pos->TopPos >= 0) s.list.top = pos->TopPos;
      if (ItemIsEdit(s)) {
        EditSetText(&s.edit, s.list.entries[s.list.pos].text);
        std::snprintf(it.Data, sizeof it.Data, "%s", s.edit.text.c_str());
      }
      // Sent after the change and its answer is ignored, whereas ListTo asks first and can be
      // refused.
      DialogSend(d, DN_LISTCHANGE, id, s.list.pos);
      d->dirty = true;
      return s.list.pos;
    }
    case DM_GETITEMPOSITION: {
      HostSmallRect* r = reinterpret_cast<HostSmallRect*>(p2);
      if (!r) return 0;
      *r = HostSmallRect{static_cast<int16_t>(it.X1), static_cast<int16_t>(it.Y1),
                         static_cast<int16_t>(it.X2), static_cast<int16_t>(it.Y2)};
      return 1;
    }
    case DM_SETITEMPOSITION: {
      const HostSmallRect* r = reinterpret_cast<const HostSmallRect*>(p2);
      if (!r) return 0;
      it.X1 = r->Left;
      it.Y1 = r->Top;
      it.X2 = r->Right;
      it.Y2 = r->Bottom;
      d->dirty = true;
      return 1;
    }
    case DM_ADDHISTORY:
      if (p2 && (it.Flags & DIF_HISTORY) && it.History)
        HistoryAdd(it.History, reinterpret_cast<const char*>(p2));
      return 1;
    case DM_SETHISTORY:
      // Only the pointer is kept, so the name must stay valid while the dialog is open;
      // AddHistories reads it again at the end.
      it.History = reinterpret_cast<const char*>(p2);
      if (p2) it.Flags |= DIF_HISTORY;
      else it.Flags &= ~DIF_HISTORY;
      d->dirty = true;
      return 1;
    case DM_EDITUNCHANGEDFLAG: {
      const bool old = s.edit.unchanged;
      // A negative value only asks for the flag.
      if (p2 >= 0) s.edit.unchanged = p2 != 0;
      d->dirty = true;
      return old;
    }
    case DM_GETITEMDATA: return s.userData;
    case DM_SETITEMDATA: {
      const HostLong old = s.userData;
      s.userData = p2;
      return old;
    }
    case DM_SETDROPDOWNOPENED:
      if (p2) DialogOpenDropDown(d, id);
      return 1;
    default: return 0;
  }
}

}  // namespace

HostLong DialogMessage(DialogState* d, int msg, int p1, HostLong p2) {
  // Notifications go to the procedure as well, so a plug-in can send itself a DN_* message and get
  // the procedure's answer.
  if (msg >= DM_USER || (msg >= DN_FIRST && msg < DM_USER))
    return DialogSend(d, msg, p1, p2);
  switch (msg) {
    // A p1 of -1 stands for the focused item's number. The answer is 1 even if the procedure
    // refuses the close in DN_CLOSE.
    case DM_CLOSE: DialogTryClose(d, p1 == -1 ? d->focus : p1); return 1;
    case DM_GETDLGDATA: return d->data;
    case DM_SETDLGDATA: {
      const HostLong old = d->data;
      d->data = p2;
      return old;
    }
    case DM_REDRAW:
      d->dirty = true;
      DialogDraw(d);
      return 1;
    // Locks are counted: after two messages with p1 0, two with a positive p1 are needed, and the
    // second draws at once. A negative p1 only asks. The answer tells whether drawing was enabled
    // before.
    case DM_ENABLEREDRAW: {
      const int old = d->redrawLocks == 0;
      if (p1 == 0) ++d->redrawLocks;
      else if (p1 > 0 && d->redrawLocks > 0 && --d->redrawLocks == 0) DialogDraw(d);
      return old;
    }
    case DM_SHOWDIALOG: d->dirty = true; return 1;
    case DM_GETFOCUS: return d->focus;
    case DM_MOVEDIALOG: {
      if (p2) Move(d, p1 != 0, reinterpret_cast<const HostCoord*>(p2));
      return PackRect(d);
    }
    case DM_RESIZEDIALOG: {
      const HostCoord* size = reinterpret_cast<const HostCoord*>(p2);
      // The top left corner stays: 40 by 10 at column 5, row 3 ends at column 44, row 12. A size
      // that is not positive is ignored, and the answer still packs the current height and width.
      if (size && size->X > 0 && size->Y > 0) {
        d->x2 = d->x1 + size->X - 1;
        d->y2 = d->y1 + size->Y - 1;
        d->dirty = true;
      }
      return static_cast<HostLong>(((d->y2 - d->y1 + 1) << 16) | (d->x2 - d->x1 + 1));
    }
    case DM_GETDLGRECT: {
      HostSmallRect* r = reinterpret_cast<HostSmallRect*>(p2);
      if (!r) return 0;
      *r = HostSmallRect{static_cast<int16_t>(d->x1), static_cast<int16_t>(d->y1),
                         static_cast<int16_t>(d->x2), static_cast<int16_t>(d->y2)};
      return 1;
    }
    case DM_KEY: {
      const int* keys = reinterpret_cast<const int*>(p2);
      // Each key takes the same path as a typed one, DN_KEY included. The loop stops once a key
      // has closed the dialog, so the remaining keys are dropped.
      for (int i = 0; keys && i < p1 && !d->closing; ++i) DialogKey(d, keys[i]);
      return 1;
    }
    case DM_SETMOUSEEVENTNOTIFY: {
      const bool old = d->mouseNotify;
      if (p1 >= 0) d->mouseNotify = p1 != 0;
      return old;
    }
    default:
      // This check covers all messages to items, so ItemMessage can index without testing again.
      if (!ValidItem(d, p1)) return 0;
      return ItemMessage(d, msg, p1, p2);
  }
}
