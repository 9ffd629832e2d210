// The command table. Each row runs one command and answers what its routine
// answered, for the row's way of applying it. A key-bar slot is the mouse's
// way of pressing its F key: the slot sits in the row of that key, so the
// key and the slot run the same command (slots 1 and 10 stand for the host's
// own F1 and F10 and have a row of their own).
#include "run/command_table.h"

#include "commands/clipboard_copy.h"
#include "commands/condition.h"
#include "commands/field_edit.h"
#include "commands/header_edit.h"
#include "commands/memo_edit.h"
#include "commands/object_view.h"
#include "commands/record_flags.h"
#include "commands/search.h"
#include "commands/undo.h"
#include "engine/run_journal.h"
#include "run/command_runs.h"
#include "run/config_dialog.h"
#include "run/redraw.h"
#include "run/run_switches.h"
#include "run/settings.h"
#include "run/view_template.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/index_order.h"
#include "screen/mark_set.h"
#include "screen/marks.h"
#include "screen/rows.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/undo_journal.h"
#include "transfer/import.h"
#include "transfer/index_rebuild.h"
#include "transfer/pack.h"
#include "transfer/table_info.h"
#include "transfer/totals.h"

namespace {

uint16_t Page(const Browser& b) { return static_cast<uint16_t>(b.bottomRow - 3); }
uint16_t WheelStep(const Browser& b) { return static_cast<uint16_t>(b.bottomRow >> 2); }

// Tab: the next column, else the first column of the next row; Shift+Tab
// the other way round.
int TabLevel(Browser& b, bool forward) {
  int level = forward ? NextColumn(b) : PrevColumn(b);
  if (level == 0) {
    level = forward ? MoveDown(b, 1) : MoveUp(b, 1);
    if (level != 0) level |= forward ? FirstColumn(b) : LastColumn(b);
  }
  return level;
}

int MarkAndMove(Browser& b, bool down) {
  SetMark(b, CursorRecord(b));
  if (down) MoveDown(b, 1);
  else MoveUp(b, 1);
  return kCommandChanged;
}

int FlagMarked(Browser& b, char flag) {
  if (b.markedCount == 0) {
    ReportError(b, kErrNoMarks);
    return kCommandNothing;
  }
  return SetDeletedOnMarked(b, flag);
}

bool OnMemoColumn(Browser& b) { return IsMemoForm(CurrentFieldForm(b)); }
bool OnObjectColumn(Browser& b) { return IsObjectForm(CurrentFieldForm(b)); }

// In a tag's order a record the command changed may have moved: the cursor
// goes with it (record 0: none).
void FollowChanged(Browser& b, uint32_t record) {
  if (record != 0 && OrderActive(b) && record <= RecordCount(b)) OrderFollow(b, record);
}

// An undo or redo, and the screen after it: the records it cut or added
// counted, the window kept on them, the grid drawn from the file.
int Undone(Browser& b, bool redo) {
  const int result = UndoCommand(b, redo);
  if (result != kCommandChanged) return result;
  RefreshTable(b.table);
  FitToRecords(b);
  DrawGrid(b);
  return kCommandChanged;
}

// The default view shows all records from the first one in record order, in
// the default layout as the start flags size it (record numbers widen the
// first column).
// The whole screen is drawn again: the start flags and the settings may bring
// another code page, search state or colours back.
int DefaultView(Browser& b) {
  b.flags = b.startFlags;
  LoadSettings(b, 0);
  ResetColumns(b);
  SelectIndexOrder(b, -1, 0);
  b.markedOnly = 0;
  b.rowMap[0] = 1;
  DrawScreen(b);
  return kCommandChanged;
}

// Settings take effect only when saved; the command line's switches of this
// run stay. The whole screen follows the new colours.
int ConfigureAndReload(Browser& b) {
  if (!ConfigDialog()) return kCommandNothing;
  ReloadSavedSettings(b);
  DrawScreen(b);
  return kCommandChanged;
}

using enum Applied;
using enum OnReadOnly;
using enum OnIndex;

// Each row: keys, slot, read-only, applied, run.
constexpr Command kCommands[] = {
    // Moving the cursor and the window: rows, columns, marked records.
    {{KEY_UP}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveUp(b, 1); }},
    {{KEY_DOWN}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveDown(b, 1); }},
    {{KEY_PGUP}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveUp(b, Page(b)); }},
    {{KEY_PGDN}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveDown(b, Page(b)); }},
    {{KEY_MSWHEEL_UP}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveUp(b, WheelStep(b)); }},
    {{KEY_MSWHEEL_DOWN}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return MoveDown(b, WheelStep(b)); }},
    {{KEY_CTRL | KEY_PGUP}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return GoFirstRecord(b); }},
    {{KEY_CTRL | KEY_PGDN}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return GoLastRecord(b); }},
    {{KEY_HOME}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return FirstColumn(b); }},
    {{KEY_END}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return LastColumn(b); }},
    {{KEY_LEFT}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return PrevColumn(b); }},
    {{KEY_RIGHT}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return NextColumn(b); }},
    {{KEY_CTRL | KEY_HOME}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int {
       const int level = FirstColumn(b);
       return level | GoFirstRecord(b);
     }},
    {{KEY_CTRL | KEY_END}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int {
       const int level = LastColumn(b);
       return level | GoLastRecord(b);
     }},
    {{KEY_TAB}, 0, kRuns, kLevel, [](HANDLE, Browser& b) { return TabLevel(b, true); }},
    {{KEY_SHIFT | KEY_TAB}, 0, kRuns, kLevel, [](HANDLE, Browser& b) { return TabLevel(b, false); }},
    {{KEY_CTRL | KEY_UP}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return PrevMarked(b); }},
    {{KEY_CTRL | KEY_DOWN}, 0, kRuns, kLevel, [](HANDLE, Browser& b) -> int { return NextMarked(b); }},

    // Marks.
    {{KEY_SPACE, KEY_INS}, 0, kRuns, kMarks, [](HANDLE, Browser& b) -> int {
       ToggleMark(b, CursorRecord(b));
       if (!b.markedOnly) MoveDown(b, 1);
       return kCommandChanged;
     }},
    {{KEY_SHIFT | KEY_UP}, 0, kRuns, kMarks, [](HANDLE, Browser& b) { return MarkAndMove(b, false); }},
    {{KEY_SHIFT | KEY_DOWN}, 0, kRuns, kMarks, [](HANDLE, Browser& b) { return MarkAndMove(b, true); }},
    {{KEY_ADD}, 0, kRuns, kMarks, [](HANDLE, Browser& b) -> int {
       MarkAll(b);
       return kCommandChanged;
     }},
    {{KEY_SUBTRACT}, 0, kRuns, kMarks, [](HANDLE, Browser& b) -> int {
       UnmarkAll(b);
       return kCommandChanged;
     }},
    {{KEY_MULTIPLY}, 0, kRuns, kMarks, [](HANDLE, Browser& b) -> int {
       InvertMarks(b);
       return kCommandChanged;
     }},
    {{KEY_CTRL | KEY_MULTIPLY}, 0, kRuns, kMarks, [](HANDLE, Browser& b) -> int {
       MarkDeleted(b);
       PlaceWindowOnMarks(b);
       return kCommandChanged;
     }},
    {{KEY_F5}, 5, kRuns, kMarks, [](HANDLE, Browser& b) -> int { return SwitchMarkedView(b); }},

    // The column layout.
    {{KEY_CTRL | KEY_LEFT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return MoveColumn(b, 'L'); }},
    {{KEY_CTRL | KEY_RIGHT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return MoveColumn(b, 'R'); }},
    {{KEY_SHIFT | KEY_LEFT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return NarrowColumn(b); }},
    {{KEY_SHIFT | KEY_RIGHT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return WidenColumn(b); }},
    {{KEY_ALT | KEY_LEFT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return ScrollInColumn(b, -1); }},
    {{KEY_ALT | KEY_RIGHT}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return ScrollInColumn(b, 1); }},
    {{KEY_ALT | KEY_HOME}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return ScrollInColumn(b, 0); }},
    {{KEY_ALT | KEY_END}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int {
       return b.currentColumn ? ScrollInColumn(b, b.currentColumn->width) : kCommandNothing;
     }},
    {{KEY_SHIFT | KEY_ENTER}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return EditColumnTitle(b); }},
    {{KEY_SHIFT | KEY_DEL}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return HideColumn(b); }},
    {{KEY_SHIFT | KEY_INS}, 0, kRuns, kGrid, [](HANDLE, Browser& b) -> int { return ShowHiddenColumn(b); }},

    // Editing.
    // On a memo column the memo (as F4, also on a read-only table, for
    // reading), otherwise the field in place. Only the edits ask the kept
    // indexes first; the cursor follows the edited record in a tag's order.
    {{KEY_ENTER}, 0, kRuns, kGrid, [](HANDLE dialog, Browser& b) -> int {
       if (OnMemoColumn(b)) {
         if (!b.readOnly && RefuseIndexChange(b)) return kCommandNothing;
         if (b.journal) JournalStepKind(*b.journal, kStepMemo);
         EditMemo(b);
         Repaint(dialog);
         return kCommandNothing;
       }
       if (b.readOnly) {
         ReportError(b, kErrReadOnly);
         return kCommandNothing;
       }
       if (RefuseIndexChange(b)) return kCommandNothing;
       const uint32_t before = CursorRecord(b);
       const int result = EditFieldInPlace(b, kEditInPlace);
       FollowChanged(b, before);
       return result;
     },
     kUnchecked, kStepEdit},
    // The host would take Ctrl+Enter for Enter on the default item and close
    // the screen; it has no command of its own.
    {{KEY_CTRL | KEY_ENTER}, 0, kRuns, kNothingMore, nullptr},
    {{KEY_CTRL | KEY_DEL}, 0, kRefused, kGrid, [](HANDLE, Browser& b) -> int { return EditFieldInPlace(b, kSetNull); },
     kFollowed, kStepEdit},
    // On a memo column the memo in the host's editor, on a column of binary
    // objects the object in its viewer, otherwise the record. Viewing an
    // object writes nothing, so only the edits ask the kept indexes first.
    {{KEY_F4}, 4, kRuns, kNothingMore, [](HANDLE dialog, Browser& b) -> int {
       if (!OnObjectColumn(b) && !b.readOnly && RefuseIndexChange(b)) return kCommandNothing;
       if (OnMemoColumn(b) || OnObjectColumn(b)) {
         if (!OnMemoColumn(b)) {
           ViewObject(b);
         } else {
           if (b.journal) JournalStepKind(*b.journal, kStepMemo);
           EditMemo(b);
         }
         Repaint(dialog);
       } else {
         const uint32_t before = CursorRecord(b);
         const int result = EditRecord(b);
         FollowChanged(b, before);
         AfterGridCommand(dialog, b, result);
       }
       return kCommandChanged;
     },
     kUnchecked, kStepSave},
    // On a memo column the memo, on a column of binary objects the object,
    // otherwise the next match.
    {{KEY_F3}, 3, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int {
       if (OnObjectColumn(b)) {
         ViewObject(b);
         return kCommandChanged;
       }
       if (!OnMemoColumn(b)) return SearchAgain(b);
       if (!b.readOnly && RefuseIndexChange(b)) return kCommandNothing;
       EditMemo(b);
       return kCommandChanged;
     },
     kUnchecked, kStepMemo},
    {{KEY_DEL}, 0, kRefused, kSelfDrawing, [](HANDLE, Browser& b) -> int { return ToggleDeleted(b); }, kFollowed,
     kStepFlags},
    {{KEY_CTRL | 'D'}, 0, kRefused, kSelfDrawing, [](HANDLE, Browser& b) { return FlagMarked(b, '*'); }, kChecked,
     kStepFlags},
    {{KEY_CTRL | 'I'}, 0, kRefused, kSelfDrawing, [](HANDLE, Browser& b) { return FlagMarked(b, ' '); }, kChecked,
     kStepFlags},
    {{KEY_CTRL | 'C', KEY_CTRL | KEY_INS}, 0, kRuns, kNothingMore, [](HANDLE, Browser& b) -> int {
       CopyFieldToClipboard(b);
       return kCommandNothing;
     }},
    {{KEY_SHIFT | KEY_F2}, 0, kRefused, kGrid, [](HANDLE, Browser& b) -> int { return EditHeader(b); },
     kUnchecked, kStepHeader},

    // Table information, totals, search and replace.
    {{KEY_F2}, 2, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int {
       const int field = TableInfoDialog(b);
       // A memo check's meter drew over the key bar: the screen is painted again.
       return field >= 0 ? GoToField(b, field) : kCommandChanged;
     }},
    {{KEY_F6}, 6, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int { return ColumnTotals(b); }},
    {{KEY_F7, KEY_CTRL | 'F'}, 7, kRuns, kSearchAnswer, [](HANDLE, Browser& b) -> int { return SearchDialog(b); }},
    {{KEY_SHIFT | KEY_F7}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int { return SearchAgain(b); }},
    {{KEY_ALT | KEY_F7}, 0, kRuns, kSearchAnswer, [](HANDLE, Browser& b) -> int { return ConditionDialog(b); }},
    {{KEY_CTRL | KEY_F7}, 0, kRefused, kNothingMore, [](HANDLE dialog, Browser& b) -> int {
       ReplaceCommand(dialog, b);
       return kCommandNothing;
     },
     kChecked, kStepReplace},

    // Code pages.
    {{KEY_F8}, 8, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int {
       ToggleCodePage(b);
       return kCommandChanged;
     }},
    {{KEY_SHIFT | KEY_F8}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) { return CodeTableMenu(b); }},
    {{KEY_ALT | KEY_F8}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int { return GoToRecord(b); }},

    // Export, import, pack.
    {{KEY_F9}, 9, kRuns, kNothingMore, [](HANDLE dialog, Browser& b) -> int {
       ExportCommand(dialog, b);
       return kCommandNothing;
     }},
    {{KEY_SHIFT | KEY_F9}, 0, kRefused, kSelfDrawing, [](HANDLE, Browser& b) -> int { return ImportRecords(b); },
     kChecked, kStepImport},
    {{KEY_CTRL | KEY_F2}, 0, kRefused, kMayClose, [](HANDLE, Browser& b) -> int { return PackTable(b); }, kChecked},
    // Undo and redo; Alt+Backspace for terminals where Ctrl+Z would stop
    // the program. What they write the kept indexes follow, as any change.
    {{KEY_CTRL | 'Z', KEY_ALT | KEY_BS}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) { return Undone(b, false); },
     kChecked},
    {{KEY_CTRL | KEY_SHIFT | 'Z', KEY_ALT | KEY_SHIFT | KEY_BS}, 0, kRuns, kSelfDrawing,
     [](HANDLE, Browser& b) { return Undone(b, true); }, kChecked},

    // Index files: the grid's order, the rebuild of the kept files.
    {{KEY_ALT | KEY_F2}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) -> int { return ChooseOrder(b); }},
    {{KEY_ALT | KEY_SHIFT | KEY_F2}, 0, kRefused, kSelfDrawing, [](HANDLE, Browser& b) -> int {
       return RebuildIndexes(b);
     }},

    // Settings and views.
    {{KEY_ALT | KEY_F1}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) { return ConfigureAndReload(b); }},
    {{KEY_SHIFT | KEY_F6}, 0, kRuns, kNothingMore, [](HANDLE, Browser& b) -> int {
       SaveTemplate(b, kSaveInteractive);
       return kCommandNothing;
     }},
    {{KEY_ALT | KEY_F6}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) { return DefaultView(b); }},
    {{KEY_CTRL | KEY_F6}, 0, kRuns, kSelfDrawing, [](HANDLE, Browser& b) {
       DeleteTemplate(b);
       return DefaultView(b);
     }},

    // Help and leaving: slots 1 and 10 stand for the host's F1 and F10.
    {{0}, 1, kRuns, kNothingMore, [](HANDLE, Browser&) -> int {
       hostInfo.ShowHelp(hostInfo.ModuleName, "Functions", 0);
       return kCommandNothing;
     }},
    {{KEY_SHIFT | KEY_F10}, 0, kRuns, kMayClose, [](HANDLE, Browser& b) -> int {
       if (!(b.flags & AutoSave)) SaveTemplate(b, kSaveAtClose);
       return kCommandClose;
     }},
    {{0}, 10, kRuns, kMayClose, [](HANDLE, Browser&) -> int { return kCommandClose; }},
};

}  // namespace

const Command* CommandForKey(int key) {
  if (key == 0) return nullptr;
  for (const Command& c : kCommands)
    if (c.keys[0] == key || c.keys[1] == key) return &c;
  return nullptr;
}

const Command* CommandForSlot(int slot) {
  if (slot == 0) return nullptr;
  for (const Command& c : kCommands)
    if (c.slot == slot) return &c;
  return nullptr;
}

void RunTableCommand(HANDLE dialog, Browser& b, const Command& command) {
  if (b.readOnly && command.readOnly != kRuns) {
    if (command.readOnly == kRefused) ReportError(b, kErrReadOnly);
    return;
  }
  if (!command.run) return;
  if (command.index != kUnchecked && RefuseIndexChange(b)) return;
  const uint32_t before = command.index == kFollowed ? CursorRecord(b) : 0;
  if (command.step != 0 && b.journal) JournalBeginStep(*b.journal, command.step);
  const int answer = command.run(dialog, b);
  // The index flag's clearing belongs to the command's step.
  FlushIndexFlag(b);
  if (command.step != 0 && b.journal) {
    JournalEndStep(*b.journal);
    TellJournalMissing(b);
  }
  FollowChanged(b, before);
  switch (command.applied) {
    case kLevel: ActOnLevel(dialog, b, answer); break;
    case kGrid: AfterGridCommand(dialog, b, answer); break;
    case kSelfDrawing: AfterSelfDrawing(dialog, answer); break;
    case kMarks:
      if (answer == kCommandChanged) RefreshMarks(dialog, b);
      break;
    case kSearchAnswer: ActOnSearchResult(dialog, b, static_cast<SearchAnswer>(answer)); break;
    case kMayClose:
      if (answer == kCommandClose) SendDlg(dialog, DM_CLOSE, -1, 0);
      else AfterSelfDrawing(dialog, answer);
      break;
    case kNothingMore: break;
  }
}
