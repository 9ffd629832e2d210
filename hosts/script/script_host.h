// The scripted host: the host core driven by a queue of user actions, for
// tests that read like a user at the keyboard:
//
//   Script s = ScriptFor(pluginPath, folder);
//   Press(s, "F7");  Type(s, "Smith");  Press(s, "Enter");
//   const int found = Look(s);          // the screen when the host next waits
//   Press(s, "Esc");
//   RunCommandLine(s, "/E people.dbf");
//   EXPECT_THAT(ScreenText(Shot(s, found)), HasSubstr("Smith"));
//
// Keys go by name ("F7", "Ctrl+PgDn", "Shift+Tab", "Alt+F8", "Esc",
// "Enter"; several separated by blanks), text is typed character by
// character, and mouse clicks, wheel turns, console resizes and editor
// actions are queued the same way. When the queue runs out the core
// closes every open box as if Esc were pressed, so a run always ends.
// The plug-in's own console reads (the progress meter's Esc polling) see
// the events queued before the next Look mark or call, and what they read
// is gone from the queue: natively and, through the real console, under
// wine.
// Texts given and read back are UTF-8; the plug-in sees OEM.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/front_end.h"

// A copy of the console at one moment.
struct ScriptScreen {
  int width = 0;
  int height = 0;
  std::vector<HostCell> cells;
  int cursorX = 0;
  int cursorY = 0;
  bool cursorVisible = false;
};

// Row y as UTF-8, trailing blanks removed ("" outside the screen).
std::string ScreenLine(const ScriptScreen& screen, int y);
// Every row, each ended by '\n'.
std::string ScreenText(const ScriptScreen& screen);
// The OEM byte and the attribute of a cell (0 outside the screen).
unsigned char ScreenChar(const ScriptScreen& screen, int x, int y);
uint8_t ScreenAttr(const ScriptScreen& screen, int x, int y);
// The first cell where text (UTF-8) starts, row by row; false when absent.
bool ScreenFind(const ScriptScreen& screen, std::string_view text, int* x, int* y);
// The attribute of the first cell of text, or -1 when it is not on screen.
int ScreenAttrOf(const ScriptScreen& screen, std::string_view text);

struct Script;

// One queued action.
struct ScriptStep {
  enum Kind { kEvent, kText, kLook, kCall, kPolls } kind = kEvent;
  HostEvent event{};
  std::string text;  // kText: UTF-8 still to type
  int look = -1;     // kLook: the shot it fills
  int polls = 0;     // kPolls: empty polls still to answer
  std::function<void(Script&)> call;  // kCall: what the test runs there
};

// What the plug-in's editor call should do: replace the file's text (UTF-8,
// written in the file's code page) and save, or close without saving;
// meanwhile (may be empty) runs while the editor is open, as another program
// working on the files while the user edits.
struct ScriptEdit {
  std::string text;
  bool save = false;
  std::function<void()> meanwhile;
};

// One call of the host's editor, as the test reads it afterwards.
struct ScriptEditorCall {
  std::string path;      // OEM, as the plug-in gave it
  std::string title;     // UTF-8
  std::string original;  // the file's text when the editor opened (UTF-8)
  uint32_t flags = 0;
  int answer = 0;        // what Editor answered (1 saved changed, 2 not)
  int missing = 0;       // characters of the edit the file's code page lacks
  int codePage = 0;      // the code page the host edited the file in (0: the OEM page)
};

// One call of the host's viewer: the file as it was shown, byte for byte.
struct ScriptViewerCall {
  std::string path;   // OEM, as the plug-in gave it
  std::string title;  // UTF-8
  std::string bytes;  // the file's bytes when the viewer opened
  uint32_t flags = 0;
};

struct Script {
  std::string plugin;    // module path
  std::string folder;    // working folder of the run ("" keeps the current one)
  std::string registry;  // registry file of the run ("" keeps the current user's)
  int width = 80;
  int height = 25;
  bool recordWaits = false;  // keep a shot of every wait in `waits`

  std::deque<ScriptStep> steps;
  std::deque<ScriptEdit> edits;

  std::vector<ScriptScreen> shots;  // by Look
  std::vector<ScriptScreen> waits;  // every wait for input, when recordWaits
  ScriptScreen last;                // the screen when the queue ran out
  std::vector<ScriptEditorCall> editorCalls;
  std::vector<ScriptViewerCall> viewerCalls;
  bool noViewer = false;            // the host has no viewer (Viewer answers FALSE)
  std::string clipboard;            // UTF-8
  int eventsTaken = 0;
  int result = 0;                   // the run entry's HostRunResult, or kRunBadScript
  std::string error;                // HostLastError of the run, or why it was refused
  std::string unknownKeys;          // names Press did not know, blank-separated
  std::string failed;               // the first run that did not answer kRunOk, and why
};

// A run refused because the script names a key the host does not know: a
// misspelt key would press nothing, and what the test then saw would not be
// what it meant to test. Nothing ran.
inline constexpr int kRunBadScript = 100;

// A script for a plug-in module, run in folder with its own registry file
// (folder/registry.reg).
Script ScriptFor(std::string_view plugin, std::string_view folder);

// The current user's registry is the script's own from Begin to End (a run
// does this itself; a test writes settings for a run in between). POSIX:
// the TABULOR_REGISTRY file, which stays chosen after End. Windows: a key
// named after that file stands in for HKEY_CURRENT_USER, and the file (left
// empty) marks the key as the folder's: a script made for a folder without
// it starts with an empty key, a later script for the same folder finds the
// settings of the earlier runs, as the file keeps them on POSIX.
void ScriptRegistryBegin(const Script& s);
void ScriptRegistryEnd();

// The host's code pages and language for the script's runs, written into
// its registry (the host reads them when a run starts).
void ScriptHostSettings(const Script& s, uint32_t oemPage, uint32_t ansiPage, const char* language);

// Keys by name, separated by blanks; an unknown name is not queued but kept
// in `unknownKeys`, and every later run of the script is refused with
// kRunBadScript.
void Press(Script& s, std::string_view keys);
void PressKey(Script& s, int key);
void Type(Script& s, std::string_view utf8);
void Click(Script& s, int x, int y);
void RightClick(Script& s, int x, int y);
void DoubleClick(Script& s, int x, int y);
// steps > 0 turns the wheel away from the user (up), < 0 towards.
void Wheel(Script& s, int x, int y, int steps);
void Resize(Script& s, int width, int height);
// Marks this point of the queue; the screen is copied when the host waits
// for input there. Answers the index for Shot.
int Look(Script& s);
const ScriptScreen& Shot(const Script& s, int index);
// The events queued after this point stay hidden from the plug-in's own
// console polling until it has polled and found nothing pending `polls`
// times (natively; under wine the plug-in reads the real console, which the
// host fills when it lends it: there they are pending at once). The host's
// own wait for input passes the point. For a key that arrives in the middle
// of a long operation, as Esc at a tenth of an export.
void WaitPolls(Script& s, int polls);
// Runs action when the host reaches this point of the queue, before it hands
// over the next event (and after the Look marks before it are filled). The
// action may queue steps at the front of s.steps to act on what it finds.
// It runs in the test's process: natively the plug-in shares its platform
// layer (the fault seam), against the DLL it does not.
void Call(Script& s, std::function<void(Script&)> action);
// The next editor call replaces the text and saves it, or (save false)
// leaves it unchanged; with no queued edit an editor closes unsaved.
// meanwhile runs while that editor is open.
void QueueEdit(Script& s, std::string_view utf8Text, bool save = true, std::function<void()> meanwhile = {});

// Runs the plug-in; each answers the run entry's HostRunResult (kRunBadScript
// without running when a key name was unknown). The first answer that is not
// kRunOk is kept in `failed` with the error text.
int RunCommandLine(Script& s, std::string_view utf8Text);
// The panel with its cursor on fileName, Enter pressed on it first.
int RunPluginsMenu(Script& s, std::string_view fileName);
// The panel with its cursor on fileName (or the first entry), nothing pressed.
int RunPanel(Script& s, std::string_view fileName);
int RunConfigure(Script& s);

// A file of the run's folder (name relative to it, UTF-8), its bytes; ""
// when it cannot be read.
std::string ReadFolderFile(const Script& s, std::string_view name);
