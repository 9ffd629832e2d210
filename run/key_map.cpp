// The key map of the browse screen: the keys of the command table. Every key
// listed there is consumed; the others are left to the host.
#include "run/key_map.h"

#include "run/command_table.h"

int KeyHandler(HANDLE dialog, Browser& b, int key) {
  const Command* command = CommandForKey(key);
  if (!command) return 0;
  RunTableCommand(dialog, b, *command);
  return 1;
}
