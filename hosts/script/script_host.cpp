// The scripted front end: the queue of steps feeds nextEvent, Look marks
// are filled when the host waits there, the editor applies queued edits,
// and the clipboard and the last screen are kept for the test.
#include "hosts/script/script_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "hosts/core/command_text.h"
#include "hosts/core/host_codepages.h"
#include "hosts/core/host_files.h"
#include "hosts/core/host_settings.h"
#include "hosts/core/host_state.h"
#include "hosts/core/key_names.h"
#include "hosts/core/page_text.h"
#include "hosts/core/utf8.h"
#include "platform/platform.h"

namespace {

// Runs the host without a user: a test queues keys, text, clicks and screen looks, then starts one
// of the run functions. Run refuses a script with unknown keys, and RunInFolder enters the
// script's folder, installs the callbacks and calls the host entry. The host pulls its input
// through NextEvent, PendingEvents and PeekEvent, and reaches the editor and clipboard through two
// more callbacks, all working on the one Script passed as context. Results, screens and editor
// calls stay in the Script, where the Screen functions search them.
ScriptScreen Capture() {
  const HostConsole* c = HostGetConsole();
  ScriptScreen s;
  s.width = c->width;
  s.height = c->height;
  s.cells.assign(c->cells, c->cells + static_cast<size_t>(c->width) * c->height);
  s.cursorX = c->cursorX;
  s.cursorY = c->cursorY;
  s.cursorVisible = c->cursorVisible;
  return s;
}

HostEvent KeyEvent(int key) {
  HostEvent ev{};
  ev.kind = kHostEventKey;
  ev.key = key;
  return ev;
}

HostEvent MouseEvent(int x, int y, uint32_t buttons, uint32_t flags) {
  HostEvent ev{};
  ev.kind = kHostEventMouse;
  ev.mouse.dwMousePosition = HostCoord{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  ev.mouse.dwButtonState = buttons;
  ev.mouse.dwEventFlags = flags;
  return ev;
}

// A new step is an event step unless its kind is set, so only the event is filled in.
void Queue(Script& s, const HostEvent& ev) {
  ScriptStep step;
  step.event = ev;
  s.steps.push_back(step);
}

// Fills the Look marks and runs the calls at the front of the queue, in
// their order; a call may queue more steps.
void TakeLooks(Script& s) {
  while (!s.steps.empty() && (s.steps.front().kind == ScriptStep::kLook ||
                              s.steps.front().kind == ScriptStep::kCall ||
                              s.steps.front().kind == ScriptStep::kPolls)) {
    ScriptStep step = std::move(s.steps.front());
    s.steps.pop_front();
    if (step.kind == ScriptStep::kLook) s.shots[step.look] = Capture();
    else if (step.kind == ScriptStep::kCall) step.call(s);
  }
}

// True where the plug-in's polling sees no further: a Look mark, a call, and
// (natively) a wait for polls.
bool EndsPending(const ScriptStep& step) {
  if (step.kind == ScriptStep::kLook || step.kind == ScriptStep::kCall) return true;
#if defined(_WIN32)
  return false;
#else
  return step.kind == ScriptStep::kPolls;
#endif
}

// The bytes the UTF-8 character at the start of text takes (a malformed or
// cut sequence as far as it goes).
size_t CharLength(std::string_view text) {
  return ReadUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size()).length;
}

// The OEM character key that types the first character of text.
// The key of the text's first character; one the OEM page lacks is typed
// as the terminal types it: an event that tells the host so.
HostEvent TextKey(std::string_view text) {
  int missing = 0;
  const std::string_view first = text.substr(0, CharLength(text));
  const std::string oem = Utf8ToOem(first, &missing);
  if (missing == 0 || first.empty()) return KeyEvent(static_cast<unsigned char>(oem.empty() ? '?' : oem[0]));
  const Utf8Char c = ReadUtf8(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  HostEvent ev{};
  ev.kind = kHostEventLostCharacter;
  ev.key = static_cast<int>(c.codePoint);
  return ev;
}

bool NextEvent(void* context, HostEvent* ev) {
  Script& s = *static_cast<Script*>(context);
  TakeLooks(s);
  // Taken after the looks and before the event, so each wait adds one screen, the last one that
  // finds the queue empty included.
  if (s.recordWaits) s.waits.push_back(Capture());
  if (s.steps.empty()) {
    // The steps have run out: the screen of this moment is kept as the final one, and false tells
    // the host that no event follows.
    s.last = Capture();
    return false;
  }
  ScriptStep& step = s.steps.front();
  if (step.kind == ScriptStep::kText) {
    // One character at a time.
    *ev = TextKey(step.text);
    // The text step shrinks by one character per event and leaves the queue with its last one. The
    // front is thus never an empty text, which CharLength could not read.
    step.text.erase(0, CharLength(step.text));
    if (step.text.empty()) s.steps.pop_front();
  } else {
    *ev = step.event;
    s.steps.pop_front();
  }
  ++s.eventsTaken;
  return true;
}

// Visits the events before the next Look mark (what the plug-in's polling
// may read) in order, as (step, offset of the character in a text step),
// until visit answers false.
template <typename Visit>
void EachPending(const Script& s, Visit visit) {
  for (const ScriptStep& step : s.steps) {
    if (EndsPending(step)) return;
    if (step.kind == ScriptStep::kPolls) continue;
    const std::string_view text = step.text;
    if (step.kind != ScriptStep::kText) {
      if (!visit(step, 0)) return;
      continue;
    }
    for (size_t at = 0; at < text.size(); at += CharLength(text.substr(at)))
      if (!visit(step, at)) return;
  }
}

int PendingEvents(void* context) {
  Script& s = *static_cast<Script*>(context);
  // A poll that finds a wait for polls first counts it down.
  if (!s.steps.empty() && s.steps.front().kind == ScriptStep::kPolls && EndsPending(s.steps.front()) &&
      --s.steps.front().polls <= 0)
    s.steps.pop_front();
  int n = 0;
  EachPending(s, [&](const ScriptStep&, size_t) {
    ++n;
    return true;
  });
  return n;
}

// Index 0 is the event NextEvent would give next. Nothing is removed, and past the last pending
// event the answer is false with ev left as it was.
bool PeekEvent(void* context, int index, HostEvent* ev) {
  bool found = false;
  EachPending(*static_cast<const Script*>(context), [&](const ScriptStep& step, size_t at) {
    // Counts down over the events to skip: index 2 passes two and takes the third.
    if (index-- > 0) return true;
    *ev = step.kind == ScriptStep::kText ? TextKey(std::string_view(step.text).substr(at))
                                         : step.event;
    found = true;
    return false;
  });
  return found;
}

void Present(void*, const HostConsole*) {}

// The file's text and back in the code page the editor was given.
std::string PageToUtf8(int codePage, const std::string& text) {
  std::string utf8(text.size() * 3, '\0');
  utf8.resize(PageToUtf8Text(codePage, reinterpret_cast<const uint8_t*>(text.data()), text.size(), utf8.data(),
                             utf8.size()));
  return utf8;
}

std::string Utf8ToPage(int codePage, const std::string& utf8, int* missing) {
  std::string text(utf8.size(), '\0');
  const Utf8ToPageResult r =
      Utf8ToPageText(codePage, utf8.data(), utf8.size(), reinterpret_cast<uint8_t*>(text.data()), text.size());
  text.resize(r.length);
  *missing = static_cast<int>(r.unconvertible);
  return text;
}

bool WriteOemFile(const char* oemPath, const std::string& bytes) {
  const PlatFile f = PlatFileOpen(oemPath, kFileWrite | kCreateAlways);
  if (f == kNoFile) return false;
  uint32_t done = 0;
  // A short write counts as a failure too; the file is closed either way.
  const bool ok = PlatFileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) &&
                  done == bytes.size();
  PlatFileClose(f);
  return ok;
}

int RunEditor(void* context, const char* oemPath, const char* oemTitle, uint32_t flags, int codePage) {
  Script& s = *static_cast<Script*>(context);
  ScriptEditorCall call;
  call.path = oemPath;
  call.title = OemToUtf8(oemTitle);
  call.flags = flags;
  std::string before;
  if (!ReadWholeFile(oemPath, &before)) {
    call.answer = kEditorOpenError;
    s.editorCalls.push_back(call);
    return call.answer;
  }
  call.original = PageToUtf8(codePage, before);
  call.codePage = codePage;
  call.answer = kEditorNotSaved;
  if (!s.edits.empty()) {
    const ScriptEdit edit = s.edits.front();
    s.edits.pop_front();
    if (edit.meanwhile) edit.meanwhile();
    const std::string after = Utf8ToPage(codePage, edit.text, &call.missing);
    if (edit.save && after != before)
      call.answer = WriteOemFile(oemPath, after) ? kEditorSaved : kEditorOpenError;
  }
  s.editorCalls.push_back(call);
  return call.answer;
}

bool RunViewer(void* context, const char* oemPath, const char* oemTitle, uint32_t flags) {
  Script& s = *static_cast<Script*>(context);
  ScriptViewerCall call;
  call.path = oemPath;
  call.title = OemToUtf8(oemTitle);
  call.flags = flags;
  const bool read = ReadWholeFile(oemPath, &call.bytes);
  s.viewerCalls.push_back(call);
  return read;
}

void SetClipboard(void* context, const char* oemText) {
  static_cast<Script*>(context)->clipboard = OemToUtf8(oemText);
}

#if defined(_WIN32)
// On Windows the registry of a script is a private key that stands in for
// HKEY_CURRENT_USER while it is in use, named after the script's registry
// path (which lies in the script's own folder).
HKEY scriptRoot = nullptr;

std::string PrivateKey(const std::string& registry) {
  std::string name = "Software\\Tabulor\\Scripts\\";
  // A backslash would start a subkey, so the path is flattened into one name: "C:\t\registry.reg"
  // becomes "C__t_registry.reg".
  for (char c : registry) name.push_back(c == '\\' || c == '/' || c == ':' ? '_' : c);
  return name;
}
#endif

int ChangeDir(const std::string& dir) {
#if defined(_WIN32)
  return _chdir(dir.c_str());
#else
  return chdir(dir.c_str());
#endif
}

std::string CurrentDir() {
  char buffer[4096];
#if defined(_WIN32)
  // If the folder cannot be read, "." stands in, and changing to it later has no effect.
  return _getcwd(buffer, sizeof buffer) ? buffer : ".";
#else
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
#endif
}

// Runs one entry with the script's front end installed, in its folder.
template <typename Entry>
int RunInFolder(Script& s, Entry entry) {
  const std::string before = CurrentDir();
  if (!s.folder.empty() && ChangeDir(s.folder) != 0) {
    s.error = "cannot enter " + s.folder;
    return s.result = kRunLoadFailed;
  }
  ScriptRegistryBegin(s);
  HostFrontEnd fe{};
  fe.context = &s;
  fe.present = Present;
  fe.nextEvent = NextEvent;
  fe.pendingEvents = PendingEvents;
  fe.peekEvent = PeekEvent;
  fe.runEditor = RunEditor;
  if (!s.noViewer) fe.runViewer = RunViewer;
  fe.setClipboard = SetClipboard;
  HostInstallFrontEnd(&fe, s.width, s.height);
  s.result = entry();
  s.error = HostLastError();
  TakeLooks(s);
  if (s.last.cells.empty()) s.last = Capture();
  HostShutdown();
  ScriptRegistryEnd();
  ChangeDir(before);
  return s.result;
}

// Runs one entry unless the script names an unknown key; keeps the first
// failure.
template <typename Entry>
int Run(Script& s, Entry entry) {
  // A mistyped key name stops the run before the host starts, instead of quietly playing the
  // script without that key.
  if (!s.unknownKeys.empty()) {
    s.error = "unknown key name(s):" + s.unknownKeys;
    s.result = kRunBadScript;
  } else {
    s.result = RunInFolder(s, entry);
  }
  if (s.result != kRunOk && s.failed.empty())
    s.failed = "run answered " + std::to_string(s.result) + ": " + s.error;
  return s.result;
}

// An empty path is left empty, and a leading slash or a colon in second place marks a path that is
// already absolute.
std::string PluginPathFromHere(const std::string& plugin) {
  // The run enters the folder, so a relative module path is taken from here.
  if (plugin.empty() || plugin[0] == '/' || (plugin.size() > 1 && plugin[1] == ':')) return plugin;
  return JoinPath(CurrentDir(), plugin);
}

}  // namespace

// Gathers one OEM byte per cell, drops the blanks at the right and converts the whole line at the
// end. A row outside the screen gives an empty line.
std::string ScreenLine(const ScriptScreen& screen, int y) {
  if (y < 0 || y >= screen.height) return "";
  std::string oem;
  for (int x = 0; x < screen.width; ++x) oem.push_back(static_cast<char>(ScreenChar(screen, x, y)));
  while (!oem.empty() && oem.back() == ' ') oem.pop_back();
  return OemToUtf8(oem);
}

std::string ScreenText(const ScriptScreen& screen) {
  std::string text;
  for (int y = 0; y < screen.height; ++y) text += ScreenLine(screen, y) + "\n";
  return text;
}

unsigned char ScreenChar(const ScriptScreen& screen, int x, int y) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  // Cells lie row by row: on 80 columns, x 3 and y 2 is cell 163. Places outside the screen answer
  // 0 above.
  return static_cast<unsigned char>(screen.cells[static_cast<size_t>(y) * screen.width + x].Char);
}

uint8_t ScreenAttr(const ScriptScreen& screen, int x, int y) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  return static_cast<uint8_t>(screen.cells[static_cast<size_t>(y) * screen.width + x].Attributes);
}

// Finds the first place from the top left where the text stands within one row; text running over
// a row's end is not found. Without a match x and y stay untouched, and an empty text never
// matches.
bool ScreenFind(const ScriptScreen& screen, std::string_view text, int* x, int* y) {
  // One cell holds one OEM byte, so comparing in OEM keeps columns and characters in step, which
  // UTF-8 would not.
  const std::string oem = Utf8ToOem(text, nullptr);
  if (oem.empty()) return false;
  for (int row = 0; row < screen.height; ++row)
    for (int col = 0; col + static_cast<int>(oem.size()) <= screen.width; ++col) {
      bool match = true;
      for (size_t i = 0; i < oem.size() && match; ++i)
        match = ScreenChar(screen, col + static_cast<int>(i), row) == static_cast<unsigned char>(oem[i]);
      if (match) {
        *x = col;
        *y = row;
        return true;
      }
    }
  return false;
}

int ScreenAttrOf(const ScriptScreen& screen, std::string_view text) {
  int x = 0, y = 0;
  // Attributes lie between 0 and 255, so -1 cannot be mistaken for one.
  return ScreenFind(screen, text, &x, &y) ? ScreenAttr(screen, x, y) : -1;
}

Script ScriptFor(std::string_view plugin, std::string_view folder) {
  Script s;
  s.plugin = PluginPathFromHere(std::string(plugin));
  s.folder = folder;
  // Without a folder the registry path stays empty, and ScriptRegistryBegin then redirects
  // nothing.
  if (!s.folder.empty()) s.registry = JoinPath(s.folder, "registry.reg");
#if defined(_WIN32)
  // A folder without its registry file has not been run in: its key starts
  // empty too.
  if (!s.registry.empty() && !scriptRoot && GetFileAttributesA(s.registry.c_str()) == INVALID_FILE_ATTRIBUTES)
    RegDeleteTreeA(HKEY_CURRENT_USER, PrivateKey(s.registry).c_str());
#endif
  return s;
}

void ScriptRegistryBegin(const Script& s) {
  if (s.registry.empty()) return;
#if defined(_WIN32)
  // Ends an earlier redirection first; otherwise the new key would be created inside the other
  // script's key instead of the user's own.
  ScriptRegistryEnd();
  if (RegCreateKeyExA(HKEY_CURRENT_USER, PrivateKey(s.registry).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &scriptRoot, nullptr) == ERROR_SUCCESS)
    RegOverridePredefKey(HKEY_CURRENT_USER, scriptRoot);
  // The empty registry file marks the key as this folder's.
  const HANDLE marker = CreateFileA(s.registry.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
#else
  // The setting stays in the process after the run, as ScriptRegistryEnd does nothing on this
  // platform; the next script with a folder replaces it.
  setenv("TABULOR_REGISTRY", s.registry.c_str(), 1);
#endif
}

void ScriptRegistryEnd() {
#if defined(_WIN32)
  if (!scriptRoot) return;
  // Null gives HKEY_CURRENT_USER its normal meaning back, done before the private key is closed.
  // Clearing scriptRoot makes a second call do nothing.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(scriptRoot);
  scriptRoot = nullptr;
#endif
}

// Takes key names separated by blanks. Unknown ones are gathered for Run to report, each with a
// space before it, while the known ones are still queued.
void Press(Script& s, std::string_view keys) {
  std::istringstream in{std::string(keys)};
  std::string name;
  while (in >> name) {
    const int key = KeyFromName(name);
    if (key < 0) {
      s.unknownKeys += " " + name;
      continue;
    }
    PressKey(s, key);
  }
}

void PressKey(Script& s, int key) { Queue(s, KeyEvent(key)); }

// Queues the whole text as one step, which NextEvent hands out character by character. An empty
// text is dropped, since such a step would have no character to give.
void Type(Script& s, std::string_view utf8) {
  if (utf8.empty()) return;
  ScriptStep step;
  step.kind = ScriptStep::kText;
  step.text = utf8;
  s.steps.push_back(step);
}

void Click(Script& s, int x, int y) { Queue(s, MouseEvent(x, y, kMouseLeftButton, 0)); }
void RightClick(Script& s, int x, int y) { Queue(s, MouseEvent(x, y, kMouseRightButton, 0)); }

// Two events, as with a real mouse: a plain click, then one with the double-click flag.
void DoubleClick(Script& s, int x, int y) {
  Click(s, x, y);
  Queue(s, MouseEvent(x, y, kMouseLeftButton, kMouseDoubleClick));
}

void Wheel(Script& s, int x, int y, int steps) {
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    // One notch is 120, negative for down, kept in the high word of the button state. Going
    // through uint16_t stops the sign from spreading: -120 is 0xFF88 and ends as 0xFF880000.
    const uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(steps > 0 ? 120 : -120));
    Queue(s, MouseEvent(x, y, delta << 16, kMouseWheeled));
  }
}

void Resize(Script& s, int width, int height) {
  HostEvent ev{};
  ev.kind = kHostEventResize;
  ev.width = width;
  ev.height = height;
  Queue(s, ev);
}

int Look(Script& s) {
  ScriptStep step;
  step.kind = ScriptStep::kLook;
  // The index is the position of the empty screen added next, so the caller holds a valid number
  // before the run. TakeLooks fills that screen; a look never reached leaves it empty.
  step.look = static_cast<int>(s.shots.size());
  s.shots.emplace_back();
  s.steps.push_back(step);
  return step.look;
}

// An index that no Look answered throws.
const ScriptScreen& Shot(const Script& s, int index) { return s.shots.at(index); }

void ScriptHostSettings(const Script& s, uint32_t oemPage, uint32_t ansiPage, const char* language) {
  ScriptRegistryBegin(s);
  if (PlatRegKey key = PlatRegOpenKey(kHostSettingsKey, nullptr)) {
    PlatRegSetValue(key, "OemCodePage", kRegDword, &oemPage, sizeof oemPage);
    PlatRegSetValue(key, "AnsiCodePage", kRegDword, &ansiPage, sizeof ansiPage);
    PlatRegSetValue(key, "Language", kRegSz, language, static_cast<uint32_t>(std::strlen(language) + 1));
    PlatRegCloseKey(key);
  }
  ScriptRegistryEnd();
}

void WaitPolls(Script& s, int polls) {
  ScriptStep step;
  step.kind = ScriptStep::kPolls;
  step.polls = polls;
  s.steps.push_back(std::move(step));
}

// The action runs when the host next waits with this step at the front, or after the entry
// returns. Steps it queues go to the end, behind those already waiting.
void Call(Script& s, std::function<void(Script&)> action) {
  ScriptStep step;
  step.kind = ScriptStep::kCall;
  step.call = std::move(action);
  s.steps.push_back(std::move(step));
}

void QueueEdit(Script& s, std::string_view utf8Text, bool save, std::function<void()> meanwhile) {
  s.edits.push_back(ScriptEdit{std::string(utf8Text), save, std::move(meanwhile)});
}

int RunCommandLine(Script& s, std::string_view utf8Text) {
  const std::string text(utf8Text);
  return Run(s, [&] {
    // As the terminal does: the table named picks the code pages first.
    char oem[1024];
    std::string why;
    if (!HostCommandTextToOem(text.c_str(), oem, sizeof oem, &why)) return HostFail(kRunBadCommand, why);
    return HostRunCommandLine(s.plugin.c_str(), oem);
  });
}

int RunPanel(Script& s, std::string_view fileName) {
  const std::string name(fileName);
  return Run(s, [&] {
    char oem[1024] = "";
    PlatNameFromSystem(name.c_str(), oem, sizeof oem);
    return HostRunPluginsMenu(s.plugin.c_str(), oem[0] ? oem : nullptr);
  });
}

int RunPluginsMenu(Script& s, std::string_view fileName) {
  ScriptStep enter;
  enter.event = KeyEvent(KEY_ENTER);
  // Goes ahead of everything already queued, looks included, so the panel first opens the entry
  // under the cursor and the script's own steps then reach the plug-in.
  s.steps.push_front(enter);
  return RunPanel(s, fileName);
}

int RunConfigure(Script& s) {
  return Run(s, [&] { return HostRunConfigure(s.plugin.c_str()); });
}

// Read as binary, so line ends arrive as they are on disk. A missing file gives an empty string,
// the same as an empty one.
std::string ReadFolderFile(const Script& s, std::string_view name) {
  std::ifstream in(JoinPath(s.folder, std::string(name)), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
