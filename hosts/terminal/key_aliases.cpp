// The table of stand-in keys (see key_aliases.h).
#include "hosts/terminal/key_aliases.h"

#include "shell/host_api.h"

namespace {

struct Alias {
  int sent;    // what the terminal can send
  int meant;   // the key it stands for
};

constexpr Alias kAliases[] = {
    {KEY_ALT | '*', KEY_CTRL | KEY_MULTIPLY},
    {KEY_ALT | 'I', KEY_CTRL | 'I'},
};

}  // namespace

int AliasedKey(int key) {
  for (const Alias& alias : kAliases)
    if (alias.sent == key) return alias.meant;
  return key;
}
