// Terminfo key capabilities into the key decoder (see terminfo_keys.h).
#include "hosts/terminal/terminfo_keys.h"

#include <cstdio>
#include <cstring>

#include "hosts/terminal/terminal_screen.h"
#include "shell/host_api.h"

namespace {

struct Capability {
  const char* name;
  int key;
};

constexpr Capability kPlainKeys[] = {
    {"kcuu1", KEY_UP}, {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT},
    {"khome", KEY_HOME}, {"kend", KEY_END}, {"kich1", KEY_INS}, {"kdch1", KEY_DEL},
    {"kpp", KEY_PGUP}, {"knp", KEY_PGDN}, {"kcbt", KEY_SHIFT | KEY_TAB},
    {"kent", KEY_ENTER}, {"kb2", KEY_NUMPAD5},
    {"kLFT", KEY_SHIFT | KEY_LEFT}, {"kRIT", KEY_SHIFT | KEY_RIGHT},
    {"kHOM", KEY_SHIFT | KEY_HOME}, {"kEND", KEY_SHIFT | KEY_END},
    {"kIC", KEY_SHIFT | KEY_INS}, {"kDC", KEY_SHIFT | KEY_DEL},
    {"kPRV", KEY_SHIFT | KEY_PGUP}, {"kNXT", KEY_SHIFT | KEY_PGDN},
    {"kUP", KEY_SHIFT | KEY_UP}, {"kDN", KEY_SHIFT | KEY_DOWN},
};

// Extended names: the base name with a digit for the modifiers.
constexpr Capability kModifiedBases[] = {
    {"kUP", KEY_UP}, {"kDN", KEY_DOWN}, {"kLFT", KEY_LEFT}, {"kRIT", KEY_RIGHT},
    {"kHOM", KEY_HOME}, {"kEND", KEY_END}, {"kIC", KEY_INS}, {"kDC", KEY_DEL},
    {"kPRV", KEY_PGUP}, {"kNXT", KEY_PGDN},
};
constexpr int kSuffixModifiers[] = {
    0, 0, 0, KEY_ALT, KEY_ALT | KEY_SHIFT, KEY_CTRL, KEY_CTRL | KEY_SHIFT, KEY_CTRL | KEY_ALT,
};

void Add(KeyDecoder* decoder, const char* name, int key) {
  const char* value = TerminalCapability(name);
  if (value != nullptr) AddKeySequence(decoder, value, key);
}

}  // namespace

void LoadTerminfoKeys(KeyDecoder* decoder) {
  for (const Capability& c : kPlainKeys) Add(decoder, c.name, c.key);
  for (const Capability& c : kModifiedBases) {
    for (int digit = 3; digit <= 7; ++digit) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%d", c.name, digit);
      Add(decoder, name, c.key | kSuffixModifiers[digit]);
    }
  }
  // Only kf1-kf12: past them terminals number their modified function keys in
  // ways of their own (rxvt's kf23 is Ctrl+F1, xterm's Ctrl+F11), while the
  // decoder's rules read the modifiers from the sequences themselves.
  for (int n = 1; n <= 12; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "kf%d", n);
    Add(decoder, name, KEY_F1 + n - 1);
  }
  const char* backspace = TerminalCapability("kbs");
  decoder->backspaceIsDel = backspace == nullptr || std::strcmp(backspace, "\x7f") == 0;
}
