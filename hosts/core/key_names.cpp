// The key-name table shared by the scripted host, the standard functions
// FarNameToKey / FarKeyToName and the menu's break keys.
#include "hosts/core/key_names.h"

#include <cctype>
#include <strings.h>

#include "shell/host_api.h"

namespace {

// Pairs a spelling with a key code. The table is read both ways: BaseKey looks for a whole name in
// any case, and KeyToName looks for a code.
struct NamedKey {
  const char* name;
  int key;
};

// Where a code has two spellings, the first is the one KeyToName answers, so "PgUp" must stay
// ahead of "PageUp". For reading names the order is free, because BaseKey also compares lengths
// and "F1" cannot match "F10".
constexpr NamedKey kNames[] = {
    {"BS", KEY_BS}, {"Backspace", KEY_BS}, {"Tab", KEY_TAB}, {"Enter", KEY_ENTER},
    {"Return", KEY_ENTER}, {"Esc", KEY_ESC}, {"Escape", KEY_ESC}, {"Space", KEY_SPACE},
    {"Break", KEY_BREAK}, {"PgUp", KEY_PGUP}, {"PageUp", KEY_PGUP}, {"PgDn", KEY_PGDN},
    {"PageDown", KEY_PGDN}, {"End", KEY_END}, {"Home", KEY_HOME}, {"Left", KEY_LEFT},
    {"Up", KEY_UP}, {"Right", KEY_RIGHT}, {"Down", KEY_DOWN}, {"Ins", KEY_INS},
    {"Insert", KEY_INS}, {"Del", KEY_DEL}, {"Delete", KEY_DEL}, {"Multiply", KEY_MULTIPLY},
    {"Gray*", KEY_MULTIPLY}, {"Add", KEY_ADD}, {"Gray+", KEY_ADD}, {"Subtract", KEY_SUBTRACT},
    {"Gray-", KEY_SUBTRACT}, {"Divide", KEY_DIVIDE}, {"Gray/", KEY_DIVIDE},
    {"Clear", KEY_NUMPAD5}, {"MsWheelUp", KEY_MSWHEEL_UP}, {"MsWheelDown", KEY_MSWHEEL_DOWN},
    {"F10", KEY_F10}, {"F11", KEY_F11}, {"F12", KEY_F12}, {"F1", KEY_F1}, {"F2", KEY_F2},
    {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5}, {"F6", KEY_F6}, {"F7", KEY_F7},
    {"F8", KEY_F8}, {"F9", KEY_F9},
};

struct Modifier {
  const char* name;
  int bit;
};
// KeyToName writes prefixes in this order, so Alt with Shift comes out as "AltShift".
constexpr Modifier kModifiers[] = {
    {"RCtrl", KEY_RCTRL}, {"RAlt", KEY_RALT}, {"Ctrl", KEY_CTRL}, {"Alt", KEY_ALT},
    {"Shift", KEY_SHIFT},
};

bool StartsWithNoCase(std::string_view s, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

// The one-character fallback goes through unsigned char, so OEM bytes above 0x7F stay positive and
// cannot be mistaken for the -1 of an unknown or empty name.
int BaseKey(std::string_view name) {
  for (const NamedKey& k : kNames)
    if (name.size() == std::char_traits<char>::length(k.name) &&
        strncasecmp(name.data(), k.name, name.size()) == 0)
      return k.key;
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  return -1;
}

}  // namespace

int KeyFromName(std::string_view name) {
  int modifiers = 0;
  for (bool more = true; more;) {
    more = false;
    for (const Modifier& m : kModifiers) {
      // "Ctrl" alone, or followed by more: a modifier only when a key follows.
      if (StartsWithNoCase(name, m.name) && name.size() > std::char_traits<char>::length(m.name)) {
        name.remove_prefix(std::char_traits<char>::length(m.name));
        // The '+' is dropped only when something follows it, so both "Ctrl+" and "Ctrl++" leave
        // "+" as the key.
        if (name.size() > 1 && name[0] == '+') name.remove_prefix(1);
        modifiers |= m.bit;
        more = true;
        // The scan restarts from the top of the table after each prefix, so modifiers are accepted
        // in any order.
        break;
      }
    }
  }
  int key = BaseKey(name);
  if (key < 0) return -1;
  if (key < 0x100 && key > 0x20 && std::isalpha(key)) {
    if (modifiers & (KEY_CTRL | KEY_ALT | KEY_RCTRL | KEY_RALT)) {
      key = std::toupper(key);  // Ctrl and Alt letters carry the VK letter
    } else if (modifiers & KEY_SHIFT) {
      // The Shift bit is left out here because the capital already expresses it; "Shift+1" falls
      // through and keeps its bit.
      return std::toupper(key);  // Shift+a types 'A'
    }
  }
  return key | modifiers;
}

// On false the string may still hold modifier prefixes, so use it only after true.
bool KeyToName(int key, std::string* name) {
  name->clear();
  for (const Modifier& m : kModifiers)
    if (key & m.bit) *name += m.name;
  const int base = key & 0x00FFFFFF;
  for (const NamedKey& k : kNames)
    if (k.key == base) {
      *name += k.name;
      return true;
    }
  if (base > 0x20 && base < 0x100) {
    name->push_back(static_cast<char>(base));
    return true;
  }
  return false;
}

KeyParts KeySplit(int key) {
  KeyParts parts{0, 0, 0};
  if (key & (KEY_CTRL | KEY_RCTRL)) parts.modifiers |= 1;
  if (key & (KEY_ALT | KEY_RALT)) parts.modifiers |= 2;
  if (key & KEY_SHIFT) parts.modifiers |= 4;
  const int base = key & 0xFFFF;
  // Codes 0x100 to 0x1FF are a virtual key plus 0x100: 0x170 gives 0x70.
  if (base >= 0x100 && base < 0x200) {
    parts.virtualKey = base - 0x100;
  } else if (base < 0x100) {
    // Letters share one virtual key in both cases: 'a' (0x61) gives key 0x41 but character 0x61.
    parts.virtualKey = std::isalpha(base) ? std::toupper(base) : base;
    // Ctrl or Alt suppresses the character, while Shift alone does not. The four control keys
    // below keep theirs under any modifier.
    if (base >= 0x20 && !(parts.modifiers & 3)) parts.character = base;
    if (base == KEY_ESC || base == KEY_ENTER || base == KEY_TAB || base == KEY_BS)
      parts.character = base;
  }
  return parts;
}
