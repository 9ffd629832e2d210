// The record a front end (the terminal program, the scripted test host) fills
// in to plug into the host core, the console the core draws into, the input
// events the front end hands over, and the core entries that start a plug-in.
// The core keeps one host state per process; every call runs on its thread.
#pragma once

#include <cstdint>

#include "shell/host_api.h"

// The virtual console: width x height cells, row after row; cell (x, y) is
// cells[y * width + x]. The low byte of Char is the OEM character and the low
// byte of Attributes the colour (high nibble background, low nibble
// foreground, the console's 16 colours). The core owns the cells.
struct HostConsole {
  int width;
  int height;
  HostCell* cells;
  int cursorX;
  int cursorY;
  bool cursorVisible;
};

enum HostEventKind : int {
  kHostEventKey = 1,     // key: a KEY_* code with its modifier bits
  kHostEventMouse = 2,   // mouse: absolute cell coordinates
  kHostEventResize = 3,  // the console now has width x height cells
  kHostEventLostCharacter = 4,  // a typed character the OEM page lacks: key holds its Unicode number
};

// One input event. For the mouse: dwMousePosition is the absolute cell,
// dwButtonState holds kMouseLeftButton / kMouseRightButton (0 on release),
// dwEventFlags kMouseDoubleClick or kMouseWheeled; a wheel turn carries the
// signed step in the high 16 bits of dwButtonState (positive = away from the
// user, as the console gives it), which the core turns into
// KEY_MSWHEEL_UP / KEY_MSWHEEL_DOWN.
struct HostEvent {
  int kind;
  int key;
  HostMouseEvent mouse;
  int width;
  int height;
};

// What the front end answers from runEditor.
enum HostEditorResult : int {
  kEditorOpenError = 0,   // the file could not be edited (EEC_OPEN_ERROR)
  kEditorSaved = 1,       // the text was changed and saved (EEC_MODIFIED)
  kEditorNotSaved = 2,    // closed without a changed save (EEC_NOT_MODIFIED)
};

struct HostFrontEnd {
  void* context;
  // Show the console's current cells. Called whenever a modal loop is about
  // to wait for input, and when the plug-in flushes its Text output.
  void (*present)(void* context, const HostConsole* console);
  // Wait for the next input event and fill *event. False means no input will
  // ever come again: the core then closes every open modal loop as if Esc
  // had been pressed, and no later call waits.
  bool (*nextEvent)(void* context, HostEvent* event);
  // How many events nextEvent would hand over without waiting.
  int (*pendingEvents)(void* context);
  // Let the user edit the text file at oemPath, whose text is in codePage
  // (the code page of the table the host opened; 0 for the OEM page) (title
  // in OEM, flags the plug-in's EF_* word; the core itself honours the
  // delete-on-close flags). Answers a HostEditorResult.
  int (*runEditor)(void* context, const char* oemPath, const char* oemTitle, uint32_t flags, int codePage);
  // May be null (the host then has no viewer). Show the file at oemPath as
  // it is, byte for byte (title in OEM, flags the plug-in's VF_* word; the
  // core honours the delete-on-close flags); true when it was shown.
  bool (*runViewer)(void* context, const char* oemPath, const char* oemTitle, uint32_t flags);
  // The plug-in copied text to the clipboard (OEM). The core keeps the text
  // as well (PasteFromClipboard answers it); a front end may also pass it on
  // (OSC 52).
  void (*setClipboard)(void* context, const char* oemText);
  // May be null. The index-th of the pendingEvents events (0 = the one
  // nextEvent hands over next), copied without taking it; false past them.
  // On Windows the plug-in reads the real console, and the core writes these
  // events into its input while the plug-in has control; without this
  // function the real console's own input is all the plug-in sees there.
  bool (*peekEvent)(void* context, int index, HostEvent* event);
};

// Installs the front end (copied) and the console provider of the platform
// layer, reads the host settings from the registry key "Software\Tabulor\Host"
// and sets the code pages. Call once before any run; again to replace it.
void HostInstallFrontEnd(const HostFrontEnd* frontEnd, int width, int height);
// Removes the front end and the console provider; forgets histories, the
// clipboard and the console (a fresh host for the next install).
void HostShutdown();

// The console the core draws into (valid after HostInstallFrontEnd).
const HostConsole* HostGetConsole();

// Results of the run entries.
enum HostRunResult : int {
  kRunOk = 0,
  kRunLoadFailed = 1,     // the module could not be loaded
  kRunNoEntry = 2,        // the module lacks the entry point the run needs
  kRunVersionRefused = 3, // GetMinFarVersion asks for a newer host
  kRunBadCommand = 4,     // the command text cannot be passed to the plug-in
};

// Loads the plug-in module (a path in the file system's encoding), hands it
// the startup record, and calls OpenPlugin(OPEN_COMMANDLINE) with the OEM
// text after the prefix (switches and the file name). The module is unloaded
// afterwards. HostLastError() tells what failed.
int HostRunCommandLine(const char* modulePath, const char* oemText);
// Shows the panel of the current folder; Enter on a file calls
// OpenPlugin(OPEN_PLUGINSMENU) with that file under the panel cursor, Enter on
// a folder enters it, Esc or F10 leaves. initialName (may be null) puts the
// cursor on that entry first.
int HostRunPluginsMenu(const char* modulePath, const char* initialName);
// Calls Configure(0), as the host's configuration menu does.
int HostRunConfigure(const char* modulePath);

// Runs one batch command of the plug-in without a screen: the module loaded,
// the startup record handed over, and its batch entry (RunBatch of
// host_api.h) called with args (the words after the program's name, in the
// file system's encoding; converted to OEM for the plug-in). The host's
// message boxes become lines on standard error meanwhile, in the terminal's
// encoding, answered as Esc answers them. No host setting is read: the code
// pages and the language are the locale's. The answer is the command's exit
// status; 1, with HostLastError set, when the module cannot run it.
// errorIsTerminal: standard error is a terminal, where a progress line may go.
int HostRunBatch(const char* modulePath, int argc, const char* const* args, bool errorIsTerminal);

// A message of the last failed run entry ("" when none), in UTF-8.
const char* HostLastError();
// True when the plug-in's last OpenPlugin call showed a warning box and ran
// no dialog: it reported a failure and never showed what it was asked to
// open. OpenPlugin always answers the invalid handle, so the host learns it
// from its own operations that the plug-in called.
bool HostRunShowedOnlyFailure();

// Shows a message box of the host itself (for example a front end reporting
// characters its code page lacks): OEM lines separated by '\n', the first the
// title, the last one the button. Answers the button index or -1.
int HostShowNotice(const char* oemText, bool warning);

// The OEM code page's characters as Unicode (for rendering), and back: a
// character the code page lacks answers false.
uint32_t HostOemToUnicode(unsigned char oem);
bool HostUnicodeToOem(uint32_t unicode, unsigned char* oem);
