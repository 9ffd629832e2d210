// The key map of the browse screen. Every key listed here is consumed; keys
// of commands that change the table answer error 8 on a read-only table.
#include "screen/key_map.h"

#include "commands/clipboard_copy.h"
#include "commands/condition.h"
#include "commands/field_edit.h"
#include "commands/header_edit.h"
#include "commands/memo_edit.h"
#include "commands/messages.h"
#include "commands/record_flags.h"
#include "commands/report_error.h"
#include "commands/search.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/command_runs.h"
#include "screen/grid.h"
#include "screen/marks.h"
#include "screen/redraw.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "shell/config_dialog.h"
#include "shell/host_calls.h"
#include "shell/run_switches.h"
#include "shell/settings.h"
#include "shell/view_template.h"
#include "transfer/import.h"
#include "transfer/pack.h"
#include "transfer/table_info.h"
#include "transfer/totals.h"

namespace {

constexpr uint8_t kMemoType = 'M';

// Keys refused on a read-only table with error 8.
bool RefusedReadOnly(Browser& b) {
  if (!b.readOnly) return false;
  ReportError(b, kErrReadOnly);
  return true;
}

// Tab: the next column, else the first column of the next row.
int TabLevel(Browser& b) {
  int level = NextColumn(b);
  if (level == 0) {
    level = MoveDown(b, 1);
    if (level != 0) level |= FirstColumn(b);
  }
  return level;
}

int ShiftTabLevel(Browser& b) {
  int level = PrevColumn(b);
  if (level == 0) {
    level = MoveUp(b, 1);
    if (level != 0) level |= LastColumn(b);
  }
  return level;
}

// The default view shows all records from the first one, in the default
// layout as the start flags size it (record numbers widen the first column).
// The whole screen is drawn again: the start flags and the settings may bring
// another code page, search state or colours back.
void DefaultView(HANDLE dialog, Browser& b) {
  b.flags = b.startFlags;
  LoadSettings(b, 0);
  ResetColumns(b);
  b.markedOnly = 0;
  b.rowMap[0] = 1;
  DrawScreen(b);
  Repaint(dialog);
}

// Settings take effect only when saved; the command line's switches of this
// run stay. The whole screen follows the new colours.
void ConfigureAndReload(HANDLE dialog, Browser& b) {
  if (!ConfigDialog()) return;
  ReloadSavedSettings(b);
  DrawScreen(b);
  Repaint(dialog);
}

void MarkAndMove(HANDLE dialog, Browser& b, bool down) {
  SetMark(b, CursorRecord(b));
  if (down) MoveDown(b, 1);
  else MoveUp(b, 1);
  RefreshMarks(dialog, b);
}

void MemoOrElse(HANDLE dialog, Browser& b, void (*otherwise)(HANDLE, Browser&)) {
  if (CurrentFieldType(b) == kMemoType) {
    EditMemo(b);
    Repaint(dialog);
  } else {
    otherwise(dialog, b);
  }
}

}  // namespace

int KeyHandler(HANDLE dialog, Browser& b, int key) {
  const auto page = static_cast<uint16_t>(b.bottomRow - 3);
  const auto wheel = static_cast<uint16_t>(b.bottomRow >> 2);
  switch (key) {
    case KEY_UP: ActOnLevel(dialog, b, MoveUp(b, 1)); break;
    case KEY_DOWN: ActOnLevel(dialog, b, MoveDown(b, 1)); break;
    case KEY_PGUP: ActOnLevel(dialog, b, MoveUp(b, page)); break;
    case KEY_PGDN: ActOnLevel(dialog, b, MoveDown(b, page)); break;
    case KEY_MSWHEEL_UP: ActOnLevel(dialog, b, MoveUp(b, wheel)); break;
    case KEY_MSWHEEL_DOWN: ActOnLevel(dialog, b, MoveDown(b, wheel)); break;
    case KEY_CTRL | KEY_PGUP: ActOnLevel(dialog, b, GoFirstRecord(b)); break;
    case KEY_CTRL | KEY_PGDN: ActOnLevel(dialog, b, GoLastRecord(b)); break;
    case KEY_HOME: ActOnLevel(dialog, b, FirstColumn(b)); break;
    case KEY_END: ActOnLevel(dialog, b, LastColumn(b)); break;
    case KEY_LEFT: ActOnLevel(dialog, b, PrevColumn(b)); break;
    case KEY_RIGHT: ActOnLevel(dialog, b, NextColumn(b)); break;
    case KEY_CTRL | KEY_HOME: {
      const int level = FirstColumn(b);
      ActOnLevel(dialog, b, level | GoFirstRecord(b));
      break;
    }
    case KEY_CTRL | KEY_END: {
      const int level = LastColumn(b);
      ActOnLevel(dialog, b, level | GoLastRecord(b));
      break;
    }
    case KEY_TAB: ActOnLevel(dialog, b, TabLevel(b)); break;
    case KEY_SHIFT | KEY_TAB: ActOnLevel(dialog, b, ShiftTabLevel(b)); break;
    case KEY_CTRL | KEY_UP: ActOnLevel(dialog, b, PrevMarked(b)); break;
    case KEY_CTRL | KEY_DOWN: ActOnLevel(dialog, b, NextMarked(b)); break;

    case KEY_SPACE:
    case KEY_INS:
      ToggleMark(b, CursorRecord(b));
      if (!b.markedOnly) MoveDown(b, 1);
      RefreshMarks(dialog, b);
      break;
    case KEY_SHIFT | KEY_UP: MarkAndMove(dialog, b, false); break;
    case KEY_SHIFT | KEY_DOWN: MarkAndMove(dialog, b, true); break;
    case KEY_ADD: MarkAll(b); RefreshMarks(dialog, b); break;
    case KEY_SUBTRACT: UnmarkAll(b); RefreshMarks(dialog, b); break;
    case KEY_MULTIPLY: InvertMarks(b); RefreshMarks(dialog, b); break;
    case KEY_CTRL | KEY_MULTIPLY:
      MarkDeleted(b);
      PlaceWindowOnMarks(b);
      RefreshMarks(dialog, b);
      break;
    case KEY_F5: SwitchMarkedView(dialog, b); break;

    case KEY_CTRL | KEY_LEFT: AfterGridCommand(dialog, b, MoveColumn(b, 'L')); break;
    case KEY_CTRL | KEY_RIGHT: AfterGridCommand(dialog, b, MoveColumn(b, 'R')); break;
    case KEY_SHIFT | KEY_LEFT: AfterGridCommand(dialog, b, NarrowColumn(b)); break;
    case KEY_SHIFT | KEY_RIGHT: AfterGridCommand(dialog, b, WidenColumn(b)); break;
    case KEY_ALT | KEY_LEFT: AfterGridCommand(dialog, b, ScrollInColumn(b, -1)); break;
    case KEY_ALT | KEY_RIGHT: AfterGridCommand(dialog, b, ScrollInColumn(b, 1)); break;
    case KEY_ALT | KEY_HOME: AfterGridCommand(dialog, b, ScrollInColumn(b, 0)); break;
    case KEY_ALT | KEY_END:
      if (b.currentColumn) AfterGridCommand(dialog, b, ScrollInColumn(b, b.currentColumn->width));
      break;
    case KEY_SHIFT | KEY_ENTER: AfterGridCommand(dialog, b, EditColumnTitle(b)); break;
    case KEY_SHIFT | KEY_DEL: AfterGridCommand(dialog, b, HideColumn(b)); break;
    case KEY_SHIFT | KEY_INS: AfterGridCommand(dialog, b, ShowHiddenColumn(b)); break;

    case KEY_ENTER:
      if (!RefusedReadOnly(b)) AfterGridCommand(dialog, b, EditFieldInPlace(b, kEditInPlace));
      break;
    // The host would take Ctrl+Enter for Enter on the default item and close
    // the screen; it has no command of its own.
    case KEY_CTRL | KEY_ENTER: break;
    case KEY_CTRL | KEY_DEL:
      if (!RefusedReadOnly(b)) AfterGridCommand(dialog, b, EditFieldInPlace(b, kSetNull));
      break;
    case KEY_F4:
      MemoOrElse(dialog, b, [](HANDLE d, Browser& br) { AfterGridCommand(d, br, EditRecord(br)); });
      break;
    case KEY_F3: MemoOrElse(dialog, b, SearchAgain); break;
    case KEY_DEL:
      if (!RefusedReadOnly(b)) AfterSelfDrawing(dialog, ToggleDeleted(b));
      break;
    case KEY_CTRL | 'D':
    case KEY_CTRL | 'I':
      if (RefusedReadOnly(b)) break;
      if (b.markedCount == 0) ReportError(b, kErrNoMarks);
      else AfterSelfDrawing(dialog, SetDeletedOnMarked(b, key == (KEY_CTRL | 'D') ? '*' : ' '));
      break;
    case KEY_CTRL | 'C':
    case KEY_CTRL | KEY_INS: CopyFieldToClipboard(b); break;
    case KEY_SHIFT | KEY_F2:
      if (!RefusedReadOnly(b)) EditHeader(b);
      break;
    case KEY_F2: {
      const int field = TableInfoDialog(b);
      if (field >= 0) AfterSelfDrawing(dialog, GoToField(b, field));
      break;
    }
    case KEY_F6: ColumnTotals(b); break;
    case KEY_F7:
    case KEY_CTRL | 'F': ActOnSearchResult(dialog, b, SearchDialog(b)); break;
    case KEY_SHIFT | KEY_F7: SearchAgain(dialog, b); break;
    case KEY_ALT | KEY_F7: ActOnSearchResult(dialog, b, ConditionDialog(b)); break;
    case KEY_CTRL | KEY_F7: ReplaceCommand(dialog, b); break;
    case KEY_F8:
      ToggleCodePage(b);
      Repaint(dialog);
      break;
    case KEY_SHIFT | KEY_F8: AfterSelfDrawing(dialog, CodeTableMenu(b)); break;
    case KEY_ALT | KEY_F8: AfterSelfDrawing(dialog, GoToRecord(b)); break;
    case KEY_F9: ExportCommand(dialog, b); break;
    case KEY_SHIFT | KEY_F9:
      if (!RefusedReadOnly(b)) AfterSelfDrawing(dialog, ImportRecords(b));
      break;
    case KEY_CTRL | KEY_F2:
      if (RefusedReadOnly(b)) break;
      switch (PackTable(b)) {
        case kCommandChanged: Repaint(dialog); break;
        case kCommandClose: SendDlg(dialog, DM_CLOSE, -1, 0); break;
        default: break;
      }
      break;
    case KEY_ALT | KEY_F1: ConfigureAndReload(dialog, b); break;
    case KEY_SHIFT | KEY_F6: SaveTemplate(b, kSaveInteractive); break;
    case KEY_ALT | KEY_F6: DefaultView(dialog, b); break;
    case KEY_CTRL | KEY_F6:
      DeleteTemplate(b);
      DefaultView(dialog, b);
      break;
    case KEY_SHIFT | KEY_F10:
      if (!(b.flags & AutoSave)) SaveTemplate(b, kSaveAtClose);
      SendDlg(dialog, DM_CLOSE, -1, 0);
      break;
    default:
      return 0;
  }
  return 1;
}
