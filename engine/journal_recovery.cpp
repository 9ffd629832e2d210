// Recovery from a journal a run left behind: the last step's saved bytes
// written back in the undo's order (memo bytes a cut took away first, then
// the records from the last change to the first, appended records cut off,
// the header as it was, memo blocks the step added cut off last), the
// files flushed, the journal removed (J7 of run_journal.cpp).
#include "engine/journal_recovery.h"

#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/checked_io.h"
#include "engine/journal_format.h"
#include "engine/run_journal.h"
#include "engine/temporary_files.h"

namespace {

constexpr uint8_t kDeleted = '*';
constexpr uint8_t kEndByte = 0x1A;

struct Files {
  PlatFile table = kNoFile;
  PlatFile memo = kNoFile;
  uint32_t headerLength = 0;
  uint32_t recordLength = 0;
  bool failed = false;
  // How far the saved bytes may reach: the files as they are, and what the
  // journal holds bytes for past them. A damaged or hostile journal can
  // never write far beyond the ends of the files.
  uint64_t tableLimit = 0;
  uint64_t memoLimit = 0;
};

uint64_t RecordAt(const Files& f, uint32_t record) {
  return f.headerLength + uint64_t{record - 1} * f.recordLength;
}

void Write(Files& f, PlatFile file, uint64_t at, const uint8_t* bytes, uint32_t size) {
  const uint64_t limit = file == f.table ? f.tableLimit : f.memoLimit;
  if (size == 0 || !SpanFits(at, size, limit)) return;
  if (!WriteAllAt(file, at, bytes, size)) f.failed = true;
}

void Resize(Files& f, PlatFile file, uint64_t size) {
  if (size > (file == f.table ? f.tableLimit : f.memoLimit)) return;
  if (!PlatFileSetSize(file, static_cast<int64_t>(size))) f.failed = true;
}

uint64_t SizeOf(PlatFile file) {
  uint64_t size = 0;
  return file != kNoFile && FileLength(file, &size) ? size : 0;
}

// Memo bytes a cut took away, and the counter before it.
void GrowMemo(Files& f, JournalReader& r, const StepScan& s) {
  const MemoEntry& m = s.memoChange;
  if (!s.memo || m.to.size >= m.from.size || f.memo == kNoFile || SizeOf(f.memo) < m.to.size) return;
  Entry e;
  MemoBytesEntry bytes;
  for (uint64_t at = s.entries; at < s.end && EntryAt(r, at, &e); at = e.end)
    if (GetMemoBytes(e, &bytes)) Write(f, f.memo, bytes.at, bytes.bytes, bytes.length);
  Write(f, f.memo, 0, m.from.counter, 4);
}

// Memo blocks the step added, cut off when the file is as the step left it.
void CutMemo(Files& f, const StepScan& s) {
  MemoState grown, before;
  if (s.memo) {
    grown = s.memoChange.to;
    before = s.memoChange.from;
  } else if (s.ended) {
    grown = s.last.memo;
    before = s.begin.memo;
  }
  if (!grown.known || !before.known || grown.size <= before.size || f.memo == kNoFile ||
      SizeOf(f.memo) != grown.size)
    return;
  Resize(f, f.memo, before.size);
  Write(f, f.memo, 0, before.counter, 4);
}

// The records the step appended: cut off, unless the step ended and others
// follow them now (then flagged deleted).
void TakeBackAppends(Files& f, const StepScan& s) {
  const uint32_t first = s.firstAppended;
  if (first == 0) return;
  uint8_t header[kHeaderImage];
  const bool read = ReadAllAt(f.table, 0, header, kHeaderImage);
  const uint32_t count = read ? GetLe32(header + 4) : 0;
  if (s.ended && read && count > s.last.count) {
    for (uint32_t r = first; r <= s.last.count; ++r) Write(f, f.table, RecordAt(f, r), &kDeleted, 1);
    return;
  }
  const TableState& before = s.begin.table;
  const uint64_t end = RecordAt(f, first);
  if (before.count == first - 1 && before.size == end + before.tailLength) {
    Resize(f, f.table, before.size);
    Write(f, f.table, end, before.tail, before.tailLength);
  } else {
    Resize(f, f.table, end + 1);
    Write(f, f.table, end, &kEndByte, 1);
  }
}

void RollBack(Files& f, JournalReader& r, const StepScan& s) {
  GrowMemo(f, r, s);
  Entry e;
  for (uint64_t end = s.end; EntryBefore(r, end, s.entries, &e); end = e.offset) {
    ChangeEntry c;
    CutEntry cut;
    if (GetChange(e, &c) && uint32_t{c.offset} + c.length <= f.recordLength)
      Write(f, f.table, RecordAt(f, c.record) + c.offset, c.was, c.length);
    else if (GetCut(e, f.recordLength, &cut))
      Write(f, f.table, RecordAt(f, cut.first), cut.bytes, cut.records * f.recordLength);
  }
  TakeBackAppends(f, s);
  if (s.cut) {
    const uint64_t end = RecordAt(f, s.cutFrom + 1);
    Resize(f, f.table, end + s.cutTailLength);
    Write(f, f.table, end, s.cutTail, s.cutTailLength);
  }
  if (s.header) Write(f, f.table, 0, s.headerWas, kHeaderImage);
  CutMemo(f, s);
}

// The last step of the journal, and the step numbered `number` (0: none
// wanted) when it is there.
bool Steps(JournalReader& r, uint64_t first, uint32_t recordLength, uint32_t number, StepScan* last, StepScan* numbered,
           bool* found) {
  bool any = false;
  *found = false;
  StepScan s;
  for (uint64_t at = first; ScanStep(r, at, r.size, recordLength, &s); at = s.end) {
    any = true;
    if (number != 0 && s.begin.number == number) {
      *numbered = s;
      *found = true;
    }
    *last = s;
  }
  return any;
}

bool Open(const char* path, JournalReader& r, FileEntry* head, uint64_t* first) {
  const PlatFile file = PlatFileOpen(path, kFileRead | kShareRead | kShareWrite | kSequentialScan);
  if (file == kNoFile) return false;
  uint64_t size = 0;
  if (!FileLength(file, &size) || !ReaderBegin(r, file, size) || !ReadFileEntry(r, head, first)) {
    ReaderEnd(r);
    PlatFileClose(file);
    return false;
  }
  return true;
}

void Close(JournalReader& r) {
  const PlatFile file = r.file;
  ReaderEnd(r);
  if (file != kNoFile) PlatFileClose(file);
}

}  // namespace

bool FindJournal(const char* path, JournalFound* found) {
  *found = JournalFound{};
  if (!PlatFileExists(path)) return false;
  JournalReader r;
  FileEntry head;
  uint64_t first = 0;
  if (!Open(path, r, &head, &first)) return true;
  found->readable = true;
  found->process = head.process;
  found->busy = head.process != PlatProcessId() && !PlatProcessGone(head.process);
  StepScan last, unused;
  bool numbered = false;
  found->steps = Steps(r, first, head.recordLength, 0, &last, &unused, &numbered);
  if (found->steps) {
    found->kind = last.begin.kind;
    found->subject = last.begin.subject == kStepSave && last.firstAppended != 0 ? kStepAppend : last.begin.subject;
    found->ended = last.ended;
    found->records = last.changes;
    if (last.firstAppended != 0 && last.ended && last.last.count >= last.firstAppended)
      found->records += last.last.count - last.firstAppended + 1;
  }
  Close(r);
  return true;
}

int RecoverJournal(const char* journalPath, const char* tablePath, int choice) {
  JournalReader r;
  FileEntry head;
  uint64_t first = 0;
  if (!Open(journalPath, r, &head, &first)) {
    // A journal whose file entry cannot be read never noted a change (J2).
    return PlatFileDelete(journalPath) ? kRecovered : kRecoverFailed;
  }
  Files f;
  f.headerLength = head.headerLength;
  f.recordLength = head.recordLength;
  f.table = PlatFileOpen(tablePath, kFileRead | kFileWrite | kShareRead | kRandomAccess);
  uint8_t header[kHeaderImage];
  int code = kRecovered;
  if (f.table == kNoFile || !ReadAllAt(f.table, 0, header, kHeaderImage)) {
    code = kRecoverFailed;
  } else if (GetLe16(header + 8) != f.headerLength || GetLe16(header + 10) != f.recordLength ||
             f.recordLength == 0) {
    code = kRecoverOtherTable;
  }
  if (code == kRecovered && head.memo[0] != 0) {
    char memo[kJournalPathMax];
    const size_t folder = FolderLength(tablePath);
    if (std::snprintf(memo, sizeof memo, "%.*s%s", static_cast<int>(folder), tablePath, head.memo) < kJournalPathMax)
      f.memo = PlatFileOpen(memo, kFileRead | kFileWrite | kShareRead | kRandomAccess);
  }
  StepScan last, undone;
  bool found = false;
  f.tableLimit = SizeOf(f.table) + r.size;
  f.memoLimit = SizeOf(f.memo) + r.size;
  if (code == kRecovered) {
    // Only the last step's number is known after the pass: a second pass
    // finds the step a cut-off undo takes back.
    if (Steps(r, first, f.recordLength, 0, &last, &undone, &found)) {
      // An undo that ended may not have all of its writes on the disk yet
      // (they are flushed with the table): it is finished all the same.
      const bool finish = choice == kRecoverKeep && last.begin.undoes != 0 &&
                          (last.begin.kind == kStepUndo || last.begin.kind == kStepRedo);
      if (choice == kRecoverRollBack) RollBack(f, r, last);
      else if (finish && Steps(r, first, f.recordLength, last.begin.undoes, &last, &undone, &found) && found)
        RollBack(f, r, undone);
    }
    if (!f.failed && !PlatFileFlush(f.table)) f.failed = true;
    if (!f.failed && f.memo != kNoFile && !PlatFileFlush(f.memo)) f.failed = true;
    if (f.failed) code = kRecoverFailed;
  }
  if (f.table != kNoFile) PlatFileClose(f.table);
  if (f.memo != kNoFile) PlatFileClose(f.memo);
  Close(r);
  if (code == kRecovered && !PlatFileDelete(journalPath)) code = kRecoverFailed;
  return code;
}
