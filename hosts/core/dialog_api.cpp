// Dialog, DialogEx, SendDlgMessage and DefDlgProc as the plug-in calls them:
// the caller's items are copied in, the dialog runs, and the final states
// are written back. Bad arguments (no items, an empty rectangle) answer -1.
// The plug-in's dialogs are counted (the run's outcome).
#include <algorithm>

#include "hosts/core/dialog.h"

// Turns the plug-in's dialog calls into runs of a DialogState that lives on the stack for one run.
// Both host entries count the call first, even one refused later, then go through DialogExecute,
// which runs the state only after DialogPrepare has accepted the arguments. Messages resolve their
// handle to an open dialog first and answer 0 without one.
bool DialogPrepare(DialogState* d, int x1, int y1, int x2, int y2, const char* helpTopic,
                   FarDialogItem* items, int count, uint32_t flags, FARWINDOWPROC proc,
                   HostLong param) {
  if (!items || count <= 0) return false;
  const HostConsole& con = Host().console;
  // With 80 columns and x2 = 60 this gives x1 = 10 and x2 = 69. A dialog wider than the console
  // starts at 0 and runs past the right edge.
  if (x1 == -1) {
    x1 = std::max((con.width - x2) / 2, 0);
    x2 = x1 + x2 - 1;
  }
  if (y1 == -1) {
    y1 = std::max((con.height - y2) / 2, 0);
    y2 = y1 + y2 - 1;
  }
  // Tested after centring, so a width of 0 is caught as well: on 80 columns it gives x1 = 40, x2 =
  // 39. Nothing in d has been written yet.
  if (x2 < x1 || y2 < y1) return false;
  d->x1 = x1;
  d->y1 = y1;
  d->x2 = x2;
  d->y2 = y2;
  // Only the pointer is kept, as for helpTopic, so the caller's array must outlive the run.
  d->callerItems = items;
  d->proc = proc;
  d->data = param;
  d->helpTopic = helpTopic;
  d->flags = flags;
  d->items.resize(count);
  for (int i = 0; i < count; ++i) ItemLoad(&d->items[i], items[i]);
  return true;
}

int DialogExecute(int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                  int count, uint32_t flags, FARWINDOWPROC proc, HostLong param) {
  DialogState d;
  if (!DialogPrepare(&d, x1, y1, x2, y2, helpTopic, items, count, flags, proc, param)) return -1;
  return DialogRun(&d);
}

int HOST_API HostDialog(intptr_t, int x1, int y1, int x2, int y2, const char* helpTopic,
                        FarDialogItem* items, int count) {
  ++Host().pluginDialogs;
  return DialogExecute(x1, y1, x2, y2, helpTopic, items, count, 0, nullptr, 0);
}

int HOST_API HostDialogEx(intptr_t, int x1, int y1, int x2, int y2, const char* helpTopic,
                          FarDialogItem* items, int count, uint32_t, uint32_t flags,
                          FARWINDOWPROC proc, HostLong param) {
  ++Host().pluginDialogs;
  return DialogExecute(x1, y1, x2, y2, helpTopic, items, count, flags, proc, param);
}

HostLong HOST_API HostSendDlgMessage(HANDLE dialog, int msg, int p1, HostLong p2) {
  DialogState* d = DialogFromHandle(dialog);
  return d ? DialogMessage(d, msg, p1, p2) : 0;
}

HostLong HOST_API HostDefDlgProc(HANDLE dialog, int msg, int p1, HostLong p2) {
  DialogState* d = DialogFromHandle(dialog);
  return d ? DialogDefault(d, msg, p1, p2) : 0;
}
