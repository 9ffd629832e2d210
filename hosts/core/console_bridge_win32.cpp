// The console bridge on Windows: the plug-in reads the process's real
// console, so the host lends it the pending events (key presses, mouse
// events, buffer resizes) and the virtual console's size while the plug-in
// has control, and reclaims them afterwards: the plug-in consumed a prefix
// of what was written, the host takes that many from its queue.
// Input the host did not write (a terminal can add some: under a pseudo-
// terminal wine may turn a byte sent to the program into key events) is
// never counted as the plug-in's reading and is dropped on reclaim.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "hosts/core/console_bridge.h"
#include "hosts/core/host_state.h"
#include "hosts/core/input.h"

namespace {

std::vector<INPUT_RECORD> lentRecords;  // what the last lend wrote, in order

bool Bridged() {
  const HostState& host = Host();
  return host.installed && host.frontEnd.peekEvent != nullptr;
}

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

INPUT_RECORD RecordFor(const HostEvent& ev) {
  const PlatInputEvent e = InputConsoleEvent(ev);
  INPUT_RECORD r{};
  r.EventType = e.eventType;  // KEY_EVENT, MOUSE_EVENT, WINDOW_BUFFER_SIZE_EVENT
  if (e.eventType == kKeyEvent) {
    KEY_EVENT_RECORD& key = r.Event.KeyEvent;
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = e.virtualKey;
    key.uChar.AsciiChar = static_cast<CHAR>(e.character);
    key.dwControlKeyState = e.controlState;
  } else if (e.eventType == kMouseEvent) {
    MOUSE_EVENT_RECORD& mouse = r.Event.MouseEvent;
    mouse.dwMousePosition = COORD{ev.mouse.dwMousePosition.X, ev.mouse.dwMousePosition.Y};
    mouse.dwButtonState = ev.mouse.dwButtonState;
    mouse.dwControlKeyState = ev.mouse.dwControlKeyState;
    mouse.dwEventFlags = ev.mouse.dwEventFlags;
  } else if (e.eventType == kResizeEvent) {
    r.Event.WindowBufferSizeEvent.dwSize =
        COORD{static_cast<SHORT>(ev.width), static_cast<SHORT>(ev.height)};
  } else {
    // What the plug-in has no use for (a typed character the OEM page lacks)
    // reaches it as a focus event, which its polling passes over.
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = TRUE;
  }
  return r;
}

bool SameRecord(const INPUT_RECORD& a, const INPUT_RECORD& b) {
  if (a.EventType != b.EventType) return false;
  switch (a.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD &x = a.Event.KeyEvent, &y = b.Event.KeyEvent;
      return !x.bKeyDown == !y.bKeyDown && x.wVirtualKeyCode == y.wVirtualKeyCode &&
             x.uChar.AsciiChar == y.uChar.AsciiChar && x.dwControlKeyState == y.dwControlKeyState;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD &x = a.Event.MouseEvent, &y = b.Event.MouseEvent;
      return x.dwMousePosition.X == y.dwMousePosition.X &&
             x.dwMousePosition.Y == y.dwMousePosition.Y && x.dwButtonState == y.dwButtonState &&
             x.dwControlKeyState == y.dwControlKeyState && x.dwEventFlags == y.dwEventFlags;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      return a.Event.WindowBufferSizeEvent.dwSize.X == b.Event.WindowBufferSizeEvent.dwSize.X &&
             a.Event.WindowBufferSizeEvent.dwSize.Y == b.Event.WindowBufferSizeEvent.dwSize.Y;
    case FOCUS_EVENT: return !a.Event.FocusEvent.bSetFocus == !b.Event.FocusEvent.bSetFocus;
    default: return false;
  }
}

// Everything the console input holds now, read off.
std::vector<INPUT_RECORD> ReadAll() {
  std::vector<INPUT_RECORD> left;
  DWORD pending = 0;
  // Bounded, in case someone keeps typing into the terminal.
  for (int rounds = 0; rounds < 64 && GetNumberOfConsoleInputEvents(Input(), &pending) &&
                       pending > 0;
       ++rounds) {
    const size_t at = left.size();
    left.resize(at + pending);
    DWORD got = 0;
    if (!ReadConsoleInputA(Input(), left.data() + at, pending, &got)) got = 0;
    left.resize(at + got);
    if (got == 0) break;
  }
  return left;
}

// How many of the lent records the plug-in left unread. Foreign input
// sits before or after the block the host wrote in one call, so either the
// whole block is still there somewhere, or the plug-in read into it and
// what is left of it opens the console input.
size_t Unread(const std::vector<INPUT_RECORD>& lent, const std::vector<INPUT_RECORD>& left) {
  if (std::search(left.begin(), left.end(), lent.begin(), lent.end(), SameRecord) != left.end())
    return lent.size();
  for (size_t keep = std::min(lent.size() - 1, left.size()); keep > 0; --keep)
    if (std::equal(lent.end() - keep, lent.end(), left.begin(), SameRecord)) return keep;
  return 0;
}

// The screen buffer gets the virtual console's size, so the plug-in's size
// query answers what it draws on. The window must fit inside the buffer at
// every step: it is shrunk first and opened to the whole buffer last.
void MatchSize() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const HostConsole& con = Host().console;
  if (info.dwSize.X == con.width && info.dwSize.Y == con.height) return;
  const SMALL_RECT small{0, 0,
                         static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left,
                                                          con.width - 1)),
                         static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top,
                                                          con.height - 1))};
  SetConsoleWindowInfo(out, TRUE, &small);
  SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(con.width), static_cast<SHORT>(con.height)});
  const SMALL_RECT whole{0, 0, static_cast<SHORT>(con.width - 1), static_cast<SHORT>(con.height - 1)};
  SetConsoleWindowInfo(out, TRUE, &whole);
}

}  // namespace

void ConsoleBridgeInstall() { lentRecords.clear(); }

void ConsoleBridgeRemove() {
  if (Bridged()) FlushConsoleInputBuffer(Input());
  lentRecords.clear();
}

void ConsoleBridgeLend() {
  if (!Bridged()) return;
  if (!lentRecords.empty()) ConsoleBridgeReclaim();
  MatchSize();
  FlushConsoleInputBuffer(Input());  // also any size event the resize queued
  HostEvent ev{};
  for (int i = 0; InputPeek(i, &ev); ++i) lentRecords.push_back(RecordFor(ev));
  DWORD written = 0;
  if (!lentRecords.empty() &&
      !WriteConsoleInputA(Input(), lentRecords.data(), static_cast<DWORD>(lentRecords.size()), &written))
    written = 0;
  lentRecords.resize(written);
}

void ConsoleBridgeReclaim() {
  if (!Bridged()) return;
  const std::vector<INPUT_RECORD> left = ReadAll();
  const size_t read = lentRecords.size() - (lentRecords.empty() ? 0 : Unread(lentRecords, left));
  lentRecords.clear();
  HostEvent ev{};
  for (size_t i = 0; i < read; ++i)
    if (!InputTakeRead(&ev)) break;
}
