// Key names and key codes: "F7", "Ctrl+PgDn", "Shift+Tab", "Alt+F8", "Esc",
// "Enter", "a", "Ctrl+A" (the '+' between parts is optional, so the host's
// own spellings "CtrlPgDn" and "AltF8" read too). Unknown names answer -1.
#pragma once

#include <string>
#include <string_view>

int KeyFromName(std::string_view name);
// The host's spelling of a key code ("CtrlPgDn", "AltShiftF9", "A"); false
// for a code that has no name.
bool KeyToName(int key, std::string* name);

// The Windows virtual-key code, modifier state (PKF_* bits: 1 Ctrl, 2 Alt,
// 4 Shift) and OEM character (0 for none) a key code stands for.
struct KeyParts {
  int virtualKey;
  int modifiers;
  int character;
};
KeyParts KeySplit(int key);
