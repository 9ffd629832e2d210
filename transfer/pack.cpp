// Pack: the table rebuilt without its deleted records. The live records are
// copied, in file order, into a new table in a temporary file beside the
// open one (engine/file_rewrite.h), which then replaces the table in one
// atomic step; the table and its memo file are opened again.
//
// Invariants of the pack (the fault-injection tests cite them):
//  P1. Until the replace, the pack writes, truncates or removes neither the
//      table file nor its memo file: every byte goes to the temporary file
//      (R1, R2). (Closing the table for the replace writes a header change
//      the run still owed, as every close does.)
//  P2. The temporary file replaces the table only after every record was read
//      completely and every write, the header with the final record count and
//      the sync of the temporary file succeeded; the replace is atomic (R3, R4).
//  P3. A failure of any step before the replace (create, read, write, header,
//      sync, the replace itself) or Esc leaves the table and its memo file
//      byte for byte as they were, removes the temporary file (R5) and is
//      reported (Esc excepted). A file that ends before the record count of
//      its header is such a failure: the records read so far never replace it.
//  P4. The memo file is never rewritten: the kept records keep their block
//      numbers and the blocks of removed records stay where they are.
//  P5. The rebuilt table has the open table's fields in their order and under
//      their names (its _NullFlags field copied, never a second one added), the
//      same header length, header bytes 12-31 and header tail; each record
//      takes exactly the new record length (bytes past the last field, which
//      belong to no field, are dropped).
//  P6. After the replace the table is opened again with its memo file and the
//      view masks; when that fails the browse screen closes, so nothing of the
//      run reads the closed table.
#include "transfer/pack.h"

#include <cstdio>
#include <cstring>

#include "commands/messages.h"
#include "commands/report_error.h"
#include "engine/buffered_writer.h"
#include "engine/checked_io.h"
#include "engine/file_rewrite.h"
#include "engine/memo_file.h"
#include "engine/table_create.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "shell/settings.h"
#include "transfer/table_info.h"
#include "transfer/table_refresh.h"

namespace {

constexpr char kDeleted = '*';
// Records are read in blocks of about this many bytes; each block is one
// step of the progress meter (and one look for Esc).
constexpr uint32_t kReadBlock = 256 * 1024;
constexpr uint32_t kWriteBuffer = 256 * 1024;

// How a rebuild ended.
enum Rebuilt : int {
  kRebuiltDone,
  kRebuiltCancelled,
  kRebuiltCreateFailed,  // error 1
  kRebuiltReadFailed,    // error 2
  kRebuiltWriteFailed,   // error 3
  kRebuiltNoMemory,      // error 4
};

bool Confirmed() {
  char text[256];
  std::snprintf(text, sizeof text, "\n%s\n\x01\n%s\n%s", Msg(MPackTitle), Msg(MOk), Msg(MCancel));
  const char* items = text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Functions",
                          reinterpret_cast<const char* const*>(items), 5, 2) == 0;
}

void ShowReport(uint32_t removed, uint32_t kept) {
  char counts[128];
  std::snprintf(counts, sizeof counts, Msg(MPackCounts), removed, kept);
  char text[512];
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n\x01\n%s", Msg(MPackTitle), Msg(MPackDone), counts, Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Functions", reinterpret_cast<const char* const*>(items), 5,
                   1);
}

uint32_t FieldBytes(const DbfTable& t) {
  uint32_t sum = 0;
  for (const FieldDesc* f = t.firstField; f; f = f->next) sum += f->length;
  return sum;
}

// The new, empty table in the temporary file: the open table's fields, header
// bytes and tail (P5). False when it cannot be made as a true copy.
bool CreateCopy(const DbfTable& source, DbfTable& copy, const char* path) {
  for (const FieldDesc* f = source.firstField; f; f = f->next)
    if (!AddFieldCopy(copy, *f, nullptr)) return false;
  std::memcpy(copy.header.reservedEnd, source.header.reservedEnd, sizeof copy.header.reservedEnd);
  if (CreateTable(copy, path, source.header.version, &source) != kCreateDone) return false;
  if (copy.header.headerLength != source.header.headerLength ||
      copy.header.recordLength != 1 + FieldBytes(source))
    return false;
  // The table flags are the table's, not the creation's: the final header
  // write carries them with the count.
  copy.header.tableFlags = source.header.tableFlags;
  copy.headerChanged |= kHeaderCountChanged;
  return true;
}

struct Copied {
  uint32_t kept;
  uint32_t removed;
};

// Streams the live records of source into the open copy, a block at a time.
Rebuilt CopyLiveRecords(Browser& b, DbfTable& copy, Copied& counts) {
  const DbfTable& source = b.table;
  const uint32_t length = source.header.recordLength;
  const uint32_t newLength = copy.header.recordLength;
  const uint32_t total = source.header.recordCount;
  const uint32_t perBlock = length >= kReadBlock ? 1 : kReadBlock / length;
  auto* block = static_cast<uint8_t*>(RunAlloc(static_cast<size_t>(perBlock) * length));
  if (!block) return kRebuiltNoMemory;
  BufferedWriter out{};
  Rebuilt result = PlatFileSeek(copy.file, copy.header.headerLength, kSeekBegin, nullptr) ? kRebuiltDone
                                                                                           : kRebuiltWriteFailed;
  WriterBegin(out, copy.file, kWriteBuffer);
  // What was read ahead for the grid may no longer be in the file: the pass
  // reads the file as it is, so that a file cut short fails the read (P3).
  PlatFileRefresh(source.file);
  StartProgress(b, Msg(MPackTitle), total);
  for (uint32_t done = 0; result == kRebuiltDone && done < total;) {
    const uint32_t n = total - done < perBlock ? total - done : perBlock;
    const uint64_t at = source.header.headerLength + static_cast<uint64_t>(done) * length;
    if (!ReadAllAt(source.file, at, block, n * length)) {
      result = kRebuiltReadFailed;
      break;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* record = block + static_cast<size_t>(i) * length;
      if (record[0] == kDeleted) {
        ++counts.removed;
      } else {
        WriterPut(out, record, newLength);
        ++counts.kept;
      }
    }
    done += n;
    if (out.error != kWriterOk) result = kRebuiltWriteFailed;
    else if (StepProgress(b, n)) result = kRebuiltCancelled;
  }
  if (WriterFinish(out) != kWriterOk && result == kRebuiltDone) result = kRebuiltWriteFailed;
  RunFree(block);
  return result;
}

// Writes the rebuilt table into the rewrite's temporary file and closes it;
// only a complete, synced file answers kRebuiltDone (P2).
Rebuilt WriteRebuilt(Browser& b, const FileRewrite& rewrite, Copied& counts) {
  DbfTable copy{};
  if (!CreateCopy(b.table, copy, rewrite.temporary)) {
    CloseTable(copy);
    return kRebuiltCreateFailed;
  }
  Rebuilt result = CopyLiveRecords(b, copy, counts);
  if (result == kRebuiltDone) {
    copy.header.recordCount = counts.kept;
    FlushHeader(copy);
    if (copy.headerChanged != 0 || !PlatFileFlush(copy.file)) result = kRebuiltWriteFailed;
  }
  // Nothing left for the close to write: the header is written or the file
  // is abandoned anyway.
  copy.headerChanged = 0;
  CloseTable(copy);
  return result;
}

// Opens the table (and its memo file, when it had one) again as the run had
// it; false when either cannot be opened.
bool Reopen(Browser& b, bool withMemo) {
  const int code = OpenTable(b.table, b.fileName, static_cast<uint8_t>(b.readOnly));
  if (!OpenFailed(code)) OpenMemo(b.table, b.fileName, LoadedMemoList());
  if (OpenFailed(code) || (withMemo && b.table.memoFile == kNoFile)) {
    CloseTable(b.table);
    return false;
  }
  if (code == kOpenReadOnly) b.readOnly = 1;
  b.table.dateMask = compiledMasks[kMaskDateView];
  b.table.dateTimeMask = compiledMasks[kMaskDateTimeView];
  return true;
}

// A table left without records: the information dialog offers a first one.
CommandResult AfterEmptied(Browser& b) {
  if (TableInfoDialog(b) > -2) return kCommandClose;
  if (AppendBlankRecord(b.table) != kRecordOk) {
    ReportError(b, kErrRecord);
    return kCommandClose;
  }
  ShowWindowFrom(b, 1);
  return kCommandChanged;
}

}  // namespace

CommandResult PackTable(Browser& b) {
  if (!Confirmed()) return kCommandNothing;
  FileRewrite rewrite{};
  if (RewriteBegin(rewrite, b.fileName, false) != kRewriteDone) {
    ReportError(b, kErrOpen);
    return kCommandNothing;
  }
  Copied counts{};
  const Rebuilt rebuilt = WriteRebuilt(b, rewrite, counts);
  // From here on the progress meter may cover the key bar: every answer but
  // a close repaints the dialog.
  if (rebuilt != kRebuiltDone) {
    RewriteAbandon(rewrite);
    if (rebuilt == kRebuiltCreateFailed) ReportError(b, kErrOpen);
    else if (rebuilt == kRebuiltReadFailed) ReportError(b, kErrRecord);
    else if (rebuilt == kRebuiltWriteFailed) ReportError(b, kErrWrite);
    else if (rebuilt == kRebuiltNoMemory) ReportError(b, kErrMemory);
    return kCommandChanged;
  }
  // The table's own handles must be closed for the replace (a file open on
  // Windows cannot be replaced).
  const bool hadMemo = b.table.memoFile != kNoFile;
  CloseTable(b.table);
  const bool replaced = RewriteCommit(rewrite) == kRewriteDone;
  if (!Reopen(b, hadMemo)) {
    ReportError(b, kErrOpen);
    return kCommandClose;
  }
  if (!replaced) {
    ReportError(b, kErrWrite);
    return kCommandChanged;
  }
  ClearMarks(b);
  ShowReport(counts.removed, counts.kept);
  if (RecordCount(b) == 0) return AfterEmptied(b);
  ShowWindowFrom(b, 1);
  return kCommandChanged;
}
