// The console on Windows is the process's own: the screen buffer's size from
// GetConsoleScreenBufferInfo, pending input from the console input buffer.
// Without a console the size query fails and no input is pending.
// PlatInstallConsole does nothing here: the real console is the provider.
#include <windows.h>

#include "platform/platform.h"

void PlatInstallConsole(const PlatConsoleProvider*) {}

bool PlatConsoleSize(int* width, int* height) {
  if (width == nullptr || height == nullptr) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
  *width = info.dwSize.X;
  *height = info.dwSize.Y;
  return true;
}

int PlatConsolePendingEvents() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &count)) return 0;
  return static_cast<int>(count);
}

int PlatConsoleReadEvents(PlatInputEvent* events, int count) {
  if (events == nullptr || count <= 0) return 0;
  INPUT_RECORD records[16];
  DWORD wanted = count < 16 ? static_cast<DWORD>(count) : 16, got = 0;
  if (!ReadConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), records, wanted, &got)) return 0;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    PlatInputEvent& event = events[i];
    event = PlatInputEvent{record.EventType, 0, 0, 0, 0};
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      event.keyDown = key.bKeyDown ? 1 : 0;
      event.virtualKey = key.wVirtualKeyCode;
      event.character = static_cast<unsigned char>(key.uChar.AsciiChar);
      event.controlState = key.dwControlKeyState;
    } else if (record.EventType == MOUSE_EVENT) {
      event.controlState = record.Event.MouseEvent.dwControlKeyState;
    }
  }
  return static_cast<int>(got);
}
