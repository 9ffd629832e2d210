// The key map of the browse screen: the keys of the command table, and in a
// tag's order the characters typed (and Backspace), which seek the value
// they make up. Every key taken is consumed; the others are left to the host.
#include "run/key_map.h"

#include "run/command_table.h"
#include "run/redraw.h"
#include "screen/index_order.h"

namespace {

// A character of a value: no command key, no modifier, no blank (Space marks).
bool TypedCharacter(int key) { return key > 0x20 && key < 0x100 && key != 0x7F; }

}  // namespace

int KeyHandler(HANDLE dialog, Browser& b, int key) {
  if (OrderActive(b) && (TypedCharacter(key) || (key == KEY_BS && b.seekText[0] != 0))) {
    AfterSelfDrawing(dialog, SeekTyped(b, key));
    return 1;
  }
  // Any other key ends the value typed; Esc does no more than that.
  if (key == KEY_ESC && b.seekText[0] != 0) {
    EndSeek(b);
    Repaint(dialog);
    return 1;
  }
  EndSeek(b);
  const Command* command = CommandForKey(key);
  if (!command) return 0;
  RunTableCommand(dialog, b, *command);
  return 1;
}
