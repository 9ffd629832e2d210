// The commands of the browse screen in one table: for each its keys, its
// key-bar slot, what it runs, how its answer is applied (the redraw protocol
// of redraw.h) and what a read-only table does to it. The key map
// (KeyHandler) and the key bar (RunCommand) both look commands up here, so a
// key and its slot can never run different commands.
#pragma once

#include <cstdint>

#include "shell/browser.h"
#include "shell/host_api.h"

// How the answer of a command is applied.
enum class Applied : uint8_t {
  kLevel,         // a redraw level: 1 HighlightCursor, 2 DrawGrid, then the repaint (0 nothing)
  kGrid,          // a grid command: on kCommandChanged DrawGrid and the repaint
  kSelfDrawing,   // a self-drawing command: on kCommandChanged the repaint
  kMarks,         // on kCommandChanged the marks refresh and the repaint
  kSearchAnswer,  // the answer of the search or the condition dialog (ActOnSearchResult)
  kMayClose,      // on kCommandChanged the repaint, on kCommandClose the dialog closes
  kNothingMore,   // the command shows and repaints what it needs itself
};

// What a table opened read-only does to a command.
enum class OnReadOnly : uint8_t {
  kRuns,
  kRefused,  // error 8, nothing runs
};

// What an index that cannot follow a change does to a command.
enum class OnIndex : uint8_t {
  kUnchecked,  // the command writes no record, or its writes are refused as they come
  kChecked,    // the command changes records: refused first with the index's box
  kFollowed,   // the same for the cursor's record, which the cursor follows in a tag's order
};

struct Command {
  int keys[2];  // the host's key codes; 0 none (a slot without a key of ours is the host's key)
  int slot;     // key-bar slot 1 … 10; 0 none
  OnReadOnly readOnly;
  Applied applied;
  int (*run)(HANDLE dialog, Browser& b);  // null: the key is taken and does nothing
  OnIndex index = OnIndex::kUnchecked;
  uint8_t step = 0;  // the undo step (StepKind) of a command that writes, 0 for none
};

// The command of a key or of a key-bar slot; null when there is none.
const Command* CommandForKey(int key);
const Command* CommandForSlot(int slot);
// Refuses the command or passes over it on a read-only table as it says,
// refuses a command that changes records when an index could not follow,
// else runs it, as one step of the undo journal when it writes, and applies
// its answer; a clearing of the table's index flag that a change left is
// written after it.
void RunTableCommand(HANDLE dialog, Browser& b, const Command& command);
