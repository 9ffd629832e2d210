// The dialog's modal loop: DN_INITDIALOG, keys through DN_KEY to the
// default handling, mouse clicks, console resizes (DN_RESIZECONSOLE, then
// re-centring), closing through DN_CLOSE, histories, and the item array
// written back to the caller when the dialog ends.
#include <algorithm>

#include "hosts/core/host_console.h"
#include "hosts/core/dialog.h"
#include "hosts/core/history.h"
#include "hosts/core/input.h"

namespace {

std::vector<DialogState*>& OpenDialogs() {
  static std::vector<DialogState*> dialogs;
  return dialogs;
}

// After the input has ended a dialog gets this many Esc keys; one that still
// refuses to close is closed as if cancelled, so no test can hang.
constexpr int kEscapesAfterEnd = 3;

void CheckConsoleSize(DialogState* d) {
  const HostConsole& con = Host().console;
  if (con.width == d->seenWidth && con.height == d->seenHeight) return;
  // Stored before any message goes out, so one resize is announced once.
  d->seenWidth = con.width;
  d->seenHeight = con.height;
  HostCoord size{static_cast<int16_t>(con.width), static_cast<int16_t>(con.height)};
  DialogSend(d, DN_RESIZECONSOLE, 0, reinterpret_cast<HostLong>(&size));
  // Centred in the new console, at the size the procedure may have set.
  HostCoord centre{-1, -1};
  DialogMessage(d, DM_MOVEDIALOG, 1, reinterpret_cast<HostLong>(&centre));
}

// Saves the fields' texts to their histories. Items with DIF_MANUALADDHISTORY are left out; their
// procedure adds entries through DM_ADDHISTORY.
void AddHistories(DialogState* d) {
  for (DialogItemState& s : d->items)
    if (ItemIsEdit(s) && s.item.Type != DI_COMBOBOX && (s.item.Flags & DIF_HISTORY) &&
        !(s.item.Flags & DIF_MANUALADDHISTORY) && s.item.History)
      HistoryAdd(s.item.History, s.edit.text);
}

}  // namespace

// The handle is the state's address. It is only compared with the open dialogs and never
// dereferenced, so an unknown handle simply gives null.
DialogState* DialogFromHandle(HANDLE h) {
  for (DialogState* d : OpenDialogs())
    if (d == h) return d;
  return nullptr;
}

// If there is a procedure its answer is final; DialogDefault is not consulted afterwards from
// here.
HostLong DialogSend(DialogState* d, int msg, int p1, HostLong p2) {
  if (d->proc) return d->proc(static_cast<HANDLE>(d), msg, p1, p2);
  return DialogDefault(d, msg, p1, p2);
}

// These values are the answers other code tests for: -1 lets the focus go, 0 for a clicked button
// lets it close the dialog, and 1 for a check box or radio button accepts the new state.
HostLong DialogDefault(DialogState* d, int msg, int p1, HostLong p2) {
  switch (msg) {
    case DN_INITDIALOG: return 0;
    case DN_CLOSE: return 1;
    case DN_KILLFOCUS: return -1;
    case DN_GOTFOCUS: return 0;
    case DN_HELP: return p2;
    case DN_DRAGGED: return 1;
    case DN_DRAWDIALOG: return 1;
    case DN_CTLCOLORDIALOG: return p2;
    case DN_CTLCOLORDLGITEM: return p2;
    case DN_CTLCOLORDLGLIST: return 0;
    case DN_ENTERIDLE: return 0;
    case DN_MOUSECLICK: return 0;
    case DN_DRAWDLGITEM: return 1;
    case DN_HOTKEY: return 1;
    case DN_EDITCHANGE: return 1;
    case DN_BTNCLICK:
      return p1 >= 0 && p1 < static_cast<int>(d->items.size()) &&
                     d->items[p1].item.Type == DI_BUTTON
                 ? 0
                 : 1;
    case DN_LISTCHANGE: return 1;
    case DN_KEY: return 0;
    case DN_MOUSEEVENT: return 1;
    default: return 0;
  }
}

// Only marks the dialog as closing; DialogRun leaves its loop once the current event is done. A
// refusal leaves the exit code untouched.
void DialogTryClose(DialogState* d, int exitCode) {
  if (DialogSend(d, DN_CLOSE, exitCode, 0)) {
    d->exitCode = exitCode;
    d->closing = true;
  }
}

// Runs the dialog until it closes and returns the exit code. callerItems must have room for as
// many records as d->items, since all are written back, after a cancel too.
int DialogRun(DialogState* d) {
  LayerOpen(&d->layer);
  OpenDialogs().push_back(d);
  d->running = true;
  d->seenWidth = Host().console.width;
  d->seenHeight = Host().console.height;
  DialogLayout(d);
  int first = -1;
  for (size_t i = 0; i < d->items.size(); ++i)
    if (ItemFocusable(d->items[i])) {
      if (first < 0) first = static_cast<int>(i);
      // The first focusable item that asks for the focus gets it; otherwise the first focusable
      // one does, and with none the focus stays negative.
      if (d->items[i].item.Focus && d->focus < 0) d->focus = static_cast<int>(i);
    }
  if (d->focus < 0) d->focus = first;
  // Sent once the dialog is registered and has its focus, so the procedure can already use the
  // handle and move the focus. It may also close the dialog here, in which case the loop never
  // runs.
  DialogSend(d, DN_INITDIALOG, d->focus, d->data);
  int escapes = 0;
  while (!d->closing) {
    CheckConsoleSize(d);
    // The procedure may have closed the dialog while handling the resize; waiting for input then
    // would be wrong.
    if (d->closing) break;
    if (d->dirty) DialogDraw(d);
    const HostEvent ev = InputWait();
    // With a limit of 3, three events after the end are still handled and the fourth ends the
    // loop. The exit code -1 also keeps the histories from being saved.
    if (InputEnded() && ++escapes > kEscapesAfterEnd) {
      d->exitCode = -1;
      break;
    }
    if (ev.kind == kHostEventKey) {
      DialogKey(d, ev.key);
    } else if (ev.kind == kHostEventMouse) {
      HostMouseEvent rec = ev.mouse;
      // With notification on, an answer of 0 swallows the event before it can become a click.
      if (d->mouseNotify && !DialogSend(d, DN_MOUSEEVENT, 0, reinterpret_cast<HostLong>(&rec)))
        continue;
      // Movement and events with no button down, such as a release, are not clicks.
      if (ev.mouse.dwButtonState != 0 && !(ev.mouse.dwEventFlags & kMouseMoved))
        DialogMouse(d, ev.mouse);
    }
  }
  if (d->exitCode >= 0) AddHistories(d);
  for (size_t i = 0; i < d->items.size(); ++i)
    ItemStore(d->items[i], &d->callerItems[i], static_cast<int>(i) == d->focus);
  LayerClose(&d->layer);
  auto& open = OpenDialogs();
  open.erase(std::remove(open.begin(), open.end(), d), open.end());
  d->running = false;
  return d->exitCode;
}
