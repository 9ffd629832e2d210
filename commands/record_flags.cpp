// Deletion flags: byte 0 of a record, '*' deleted, ' ' live. Del switches the
// record under the cursor and paints the new flag into the grid itself;
// Ctrl+D and Ctrl+I walk the marked records in order and write only those
// whose flag differs. Records are read from the file, so a flag byte that is
// neither '*' nor ' ' counts as live; a failed write is reported as error 3
// and the engine forgets the unsaved buffer.
//
// Invariants (the crash tests cite them):
//  F1. Only byte 0 of a record changes, and each record whose flag changes
//      is written by itself, once (D1): a crash leaves every record with its
//      old flag or its new one, and all its other bytes as they were.
//  F2. Nothing else is written: not the header, not a record whose flag
//      already is the wanted one, not the memo file.
#include "commands/record_flags.h"

#include "commands/field_line.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr uint8_t kDeleted = '*';
constexpr uint8_t kLive = ' ';

}  // namespace

CommandResult ToggleDeleted(Browser& b) {
  if (ReadStoredRecord(b, CursorRecord(b)) != kRecordOk) {
    ReportError(b, kErrRecord);
    return kCommandNothing;
  }
  uint8_t& flag = b.table.recordBuffer[0];
  flag = flag == kDeleted ? kLive : kDeleted;
  if (WriteRecord(b.table) != kRecordOk) {
    ReportError(b, kErrWrite);
    return kCommandNothing;
  }
  const char text[2] = {static_cast<char>(flag), '\0'};
  PutText(b, text, (b.flags & ShowRecNum) ? b.recNumWidth : 0, b.cursorRow + 2, kNoColour, 1);
  return kCommandChanged;
}

namespace {

// Flags every marked record; answers how many were written, and in *failed
// the error that stopped the walk (0 when it completed).
uint32_t FlagMarked(Browser& b, uint8_t wanted, int* failed) {
  uint32_t written = 0;
  *failed = 0;
  for (uint32_t r = FirstMarkedFrom(b, 1); r != 0; r = r < RecordCount(b) ? FirstMarkedFrom(b, r + 1) : 0) {
    if (ReadStoredRecord(b, r) != kRecordOk) {
      *failed = kErrRecord;
      break;
    }
    if (b.table.recordBuffer[0] == wanted) continue;
    b.table.recordBuffer[0] = wanted;
    if (WriteRecord(b.table) != kRecordOk) {
      *failed = kErrWrite;
      break;
    }
    ++written;
  }
  return written;
}

}  // namespace

CommandResult SetDeletedOnMarked(Browser& b, char flag) {
  if (!EnsureMarkSet(b)) return kCommandNothing;
  int failed = 0;
  const uint32_t written = FlagMarked(b, static_cast<uint8_t>(flag), &failed);
  if (failed) ReportError(b, failed);
  // The records flagged before an error keep their flag: the grid shows them.
  if (failed && written == 0) return kCommandNothing;
  DrawGrid(b);
  return kCommandChanged;
}
