// The dialog manager's state: one open dialog with its internal copy of the
// caller's items, edit lines, lists, focus, exit code and the layer it
// draws on. Dialog handles given to the plug-in are pointers to this
// record; a handle that is not an open dialog is refused (answer 0).
#pragma once

#include <vector>

#include "hosts/core/edit_line.h"
#include "hosts/core/host_state.h"
#include "hosts/core/list_window.h"
#include "shell/host_api.h"

struct DialogItemState {
  FarDialogItem item;   // Data is kept in step with edit.text
  EditLine edit;
  ListState list;       // combo box and list box entries
  HostLong userData = 0;
  bool centred = false;  // DI_TEXT with X1 = -1
};

struct DialogState {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // screen rectangle
  std::vector<DialogItemState> items;
  FarDialogItem* callerItems = nullptr;
  FARWINDOWPROC proc = nullptr;
  HostLong data = 0;
  const char* helpTopic = nullptr;
  uint32_t flags = 0;
  int focus = -1;
  int exitCode = -1;
  bool closing = false;
  bool running = false;
  bool dirty = true;
  int redrawLocks = 0;
  int seenWidth = 0, seenHeight = 0;
  bool mouseNotify = false;
  HostLayer layer;
};

// Sends a message to the dialog's procedure, or to DefDlgProc without one.
HostLong DialogSend(DialogState* d, int msg, int p1, HostLong p2);
// The answer of DefDlgProc for msg.
HostLong DialogDefault(DialogState* d, int msg, int p1, HostLong p2);
// True when the handle is an open dialog.
DialogState* DialogFromHandle(HANDLE h);

// Items.
bool ItemIsEdit(const DialogItemState& s);
bool ItemFocusable(const DialogItemState& s);
void ItemLoad(DialogItemState* s, const FarDialogItem& from);
void ItemStore(const DialogItemState& s, FarDialogItem* to, bool focused);
// The screen rectangle of item i (after the centre-group layout).
HostSmallRect ItemRect(const DialogState* d, int i);

// Layout and drawing.
void DialogLayout(DialogState* d);
void DialogDraw(DialogState* d);

// Focus and default handling.
void DialogSetFocus(DialogState* d, int id);
void DialogMoveFocus(DialogState* d, int delta);
// Starts closing with exitCode; the procedure may refuse with DN_CLOSE.
void DialogTryClose(DialogState* d, int exitCode);
// The dialog's own handling of a key (after DN_KEY let it through).
void DialogDefaultKey(DialogState* d, int key);
// A key press: DN_KEY first (not for keys with the macro bits 0x00C00000),
// the dialog's own handling when the procedure lets it through.
void DialogKey(DialogState* d, int key);
void DialogMouse(DialogState* d, const HostMouseEvent& ev);

// The drop-down list of a combo box and the history list of an edit line.
void DialogOpenDropDown(DialogState* d, int id);
bool DialogHasDropDown(const DialogItemState& s);

// Runs a dialog to its end and answers its exit code.
int DialogRun(DialogState* d);
// SendDlgMessage's handling of one message.
HostLong DialogMessage(DialogState* d, int msg, int p1, HostLong p2);

// Sets up a dialog over the caller's items: X1 = -1 (Y1 = -1) centres the
// dialog, X2 (Y2) is then its width (height). False for no items or an
// empty rectangle.
bool DialogPrepare(DialogState* d, int x1, int y1, int x2, int y2, const char* helpTopic,
                   FarDialogItem* items, int count, uint32_t flags, FARWINDOWPROC proc,
                   HostLong param);
// Sets up and runs a dialog: the core of Dialog and DialogEx, also used by
// the host's own boxes. Answers the exit code, -1 when it cannot be set up.
int DialogExecute(int x1, int y1, int x2, int y2, const char* helpTopic, FarDialogItem* items,
                  int count, uint32_t flags, FARWINDOWPROC proc, HostLong param);

// The host functions of the startup record.
int HOST_API HostDialog(intptr_t pluginNumber, int x1, int y1, int x2, int y2,
                        const char* helpTopic, FarDialogItem* items, int count);
int HOST_API HostDialogEx(intptr_t pluginNumber, int x1, int y1, int x2, int y2,
                          const char* helpTopic, FarDialogItem* items, int count,
                          uint32_t reserved, uint32_t flags, FARWINDOWPROC proc, HostLong param);
HostLong HOST_API HostSendDlgMessage(HANDLE dialog, int msg, int p1, HostLong p2);
HostLong HOST_API HostDefDlgProc(HANDLE dialog, int msg, int p1, HostLong p2);
