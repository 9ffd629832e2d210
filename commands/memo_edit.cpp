// F3 and F4 on a memo column: the memo of the record under the cursor goes,
// byte for byte in the table's code page, into a temporary file that the
// host's editor opens; a changed and saved text is written back by the
// engine's memo writer (always to fresh blocks, with the record's block
// number rewritten), and the grid shows the result.
// On a read-only table, or with a memo file that opened only for reading,
// the memo can be read and a saved change is refused with error 8. A dBase
// III text holding 0x1A (which would end it early) is refused with its own
// message; a failed write-back is error 10 and leaves memo and field as they
// were. Beside another program: the editor starts from the record as the
// file holds it; a save after that program changed the memo's reference
// meanwhile, removed records, or while it holds the record's lock is said by
// its own message naming the record, nothing stored, and the table is shown
// again. The temporary file is removed on every way out.
#include "commands/memo_edit.h"

#include <cstdio>
#include <cstring>

#include "commands/edit_notice.h"
#include "commands/field_line.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/memo_layout.h"
#include "engine/temporary_files.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "shell/host_calls.h"
#include "shell/host_temporary.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr char kLine = '\xC4';  // a horizontal line in the screen's code page

// Rows of the editor window: the whole screen, or the half the cursor row
// is not in.
void EditorRows(const Browser& b, int* top, int* bottom) {
  const int h = (b.bottomRow + 1) / 2;
  if (b.flags & ShowMemoFull) {
    *top = 0;
    *bottom = -1;
  } else if (b.cursorRow + 2 < h) {
    *top = h;
    *bottom = b.bottomRow;
  } else {
    *top = 0;
    *bottom = h - 1;
  }
}

// A record write or read another program's work refused: said, and the
// table shown as the file holds it now; any other failure as fallback.
void Refused(Browser& b, int recordCode, uint32_t record, int fallback) {
  if (ReportRecordFailure(b, recordCode, record, fallback)) DrawGrid(b);
}

// The current column's title in the screen's code page.
void ColumnTitle(const Browser& b, char (&title)[kColumnTitleMax + 1]) {
  std::snprintf(title, sizeof title, "%s", b.currentColumn->title);
  if (b.flags & TableCodePage) ToDisplay(b, title);
}

bool FileHoldsByte(const char* path, uint8_t byte) {
  const PlatFile f = PlatFileOpen(path, kFileRead | kShareRead | kSequentialScan);
  if (f == kNoFile) return false;
  uint8_t buffer[4096];
  uint32_t got = 0;
  bool found = false;
  while (!found && PlatFileRead(f, buffer, sizeof buffer, &got) && got > 0)
    found = std::memchr(buffer, byte, got) != nullptr;
  PlatFileClose(f);
  return found;
}

}  // namespace

bool BlockCopied(const Browser& b, int code) {
  switch (code) {
    case kMemoDone: return true;
    case kMemoNotMemoField:
    case kMemoNoBlock: return false;
    case kMemoNoFile: ReportError(b, kErrNoMemo); return false;
    case kMemoCannotCreate: ReportError(b, kErrMemoTemp); return false;
    case kMemoNoMemory: ReportError(b, kErrMemory); return false;
    default: ReportError(b, kErrMemoCopy); return false;
  }
}

bool BeginBlockCopy(Browser& b, uint32_t* record, char* path) {
  if (!b.currentColumn) return false;
  *record = CursorRecord(b);
  if (const int read = ReadStoredRecord(b, *record); read != kRecordOk) {
    Refused(b, read, *record, kErrRecord);
    return false;
  }
  SelectField(b, *b.currentColumn);
  if (MakeEditorTemporary(path)) return true;
  ReportError(b, kErrMemoTemp);
  return false;
}

namespace {

// Writes the saved text of the file back as the memo of record `record`,
// whose field named block when the editor opened.
void WriteBack(Browser& b, const char* path, uint32_t record, uint32_t block, const char* title) {
  if (b.readOnly || b.table.memoReadOnly) {
    ReportError(b, kErrReadOnly);
    return;
  }
  if (b.table.memoKind == kMemoDbase3 && FileHoldsByte(path, kDbase3End)) {
    EditNotice(MMemoEndByte, title);
    return;
  }
  // The buffer may hold another record now (a repaint while the editor ran):
  // the record is read by number before its block number can be written.
  if (const int read = ReadStoredRecord(b, record); read != kRecordOk) {
    Refused(b, read, record, kErrRecord);
    return;
  }
  SelectField(b, *b.currentColumn);
  // Another program gave the record another memo while the text was edited:
  // its memo is not replaced by a text edited from the old one.
  if (static_cast<uint32_t>(MemoBlockNumber(b.table)) != block) {
    Refused(b, kRecordConflict, record, kErrMemoCopy);
    return;
  }
  if (const int stored = ImportMemo(b.table, path); stored != kMemoDone) {
    b.table.bufferedRecord = 0;  // the next command reads the record from the file
    Refused(b, RecordCodeOfMemo(stored), record, kErrMemoCopy);
    return;
  }
  DrawGrid(b);
}

}  // namespace

void EditMemo(Browser& b) {
  uint32_t record = 0;
  char path[kTemporaryPathMax] = "";
  if (!BeginBlockCopy(b, &record, path)) return;
  uint32_t block = 0;
  if (!BlockCopied(b, ExportMemo(b.table, path, &block))) {
    PlatFileDelete(path);
    return;
  }

  char title[kColumnTitleMax + 1];
  ColumnTitle(b, title);
  char caption[96];
  BlockCaption(b, record, block, caption, sizeof caption);
  int top = 0, bottom = -1;
  EditorRows(b, &top, &bottom);
  // The file is removed here once its text has been read back: a host that
  // deleted it when the editor closes would leave nothing to read.
  const int answer = hostInfo.Editor(path, caption, 0, top, -1, bottom, EF_DISABLEHISTORY, 0, 1);
  if (answer == EEC_MODIFIED) WriteBack(b, path, record, block, title);
  PlatFileDelete(path);
}

void BlockCaption(const Browser& b, uint32_t record, uint32_t block, char* caption, size_t size) {
  char title[kColumnTitleMax + 1];
  ColumnTitle(b, title);
  std::snprintf(caption, size, "%s%c%lu%c%lu", title, kLine, static_cast<unsigned long>(record), kLine,
                static_cast<unsigned long>(block));
}
