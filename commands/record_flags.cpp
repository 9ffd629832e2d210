// Deletion flags: byte 0 of a record, '*' deleted, ' ' live. Del switches the
// record under the cursor and paints the new flag into the grid itself;
// Ctrl+D and Ctrl+I walk the marked records in order and write only those
// whose flag differs. Records are read from the file, so a flag byte that is
// neither '*' nor ' ' counts as live; a failed write is reported as error 3
// (a write another program's work refused, by its own message) and the
// engine forgets the unsaved buffer.
//
// Invariants (the crash tests cite them):
//  F1. Only byte 0 of a record changes, and each record whose flag changes
//      is written by itself, once (D1), in batches the journal notes once
//      each: a crash leaves every record with its old flag or its new one,
//      and all its other bytes as they were.
//  F2. Nothing else is written: not the header (but the date of the run's
//      first write, D5), not a record whose flag already is the wanted one,
//      not the memo file.
#include "commands/record_flags.h"

#include "commands/field_line.h"
#include "engine/record_batch.h"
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
  const uint32_t record = CursorRecord(b);
  const int read = ReadStoredRecord(b, record);
  // A refusal (another program's work) has the table shown again.
  if (read != kRecordOk) return ReportRecordFailure(b, read, record, kErrRecord) ? kCommandChanged : kCommandNothing;
  uint8_t& flag = b.table.recordBuffer[0];
  flag = flag == kDeleted ? kLive : kDeleted;
  const int written = WriteRecord(b.table);
  if (written != kRecordOk) return ReportRecordFailure(b, written, record, kErrWrite) ? kCommandChanged : kCommandNothing;
  const char text[2] = {static_cast<char>(flag), '\0'};
  PutText(b, text, (b.flags & ShowRecNum) ? b.recNumWidth : 0, b.cursorRow + 2, kNoColour, 1);
  return kCommandChanged;
}

namespace {

// Writes the flags collected; reports the first write that failed.
bool WriteFlags(Browser& b, RecordBatch& batch) {
  uint32_t written = 0;
  const int code = BatchWrite(batch, &written);
  if (code == kRecordOk) return true;
  ReportRecordFailure(b, code, batch.changes[written].record, kErrWrite);
  return false;
}

// Flags every marked record, in batches; *failed tells whether a failure
// (reported) stopped the walk.
void FlagMarked(Browser& b, uint8_t wanted, bool* failed) {
  *failed = false;
  RecordBatch batch;
  if (!BatchBegin(batch, b.table)) {
    BatchEnd(batch);
    *failed = true;
    ReportError(b, kErrMemory);
    return;
  }
  for (uint32_t r = FirstMarkedFrom(b, 1); r != 0; r = r < RecordCount(b) ? FirstMarkedFrom(b, r + 1) : 0) {
    if (batch.count == batch.capacity && !WriteFlags(b, batch)) {
      *failed = true;
      break;
    }
    const int read = ReadStoredRecord(b, r);
    if (read != kRecordOk) {
      *failed = true;
      if (WriteFlags(b, batch)) ReportRecordFailure(b, read, r, kErrRecord);
      break;
    }
    if (b.table.recordBuffer[0] == wanted) continue;
    b.table.recordBuffer[0] = wanted;
    BatchAddBuffered(batch);
  }
  if (!*failed && !WriteFlags(b, batch)) *failed = true;
  BatchEnd(batch);
}

}  // namespace

CommandResult SetDeletedOnMarked(Browser& b, char flag) {
  if (!EnsureMarkSet(b)) return kCommandNothing;
  bool failed = false;
  FlagMarked(b, static_cast<uint8_t>(flag), &failed);
  // The records flagged before an error keep their flag, and a refusal leaves
  // what another program wrote: the grid shows both.
  DrawGrid(b);
  return kCommandChanged;
}
