// Undo and redo on the open table: a step's entries applied backwards
// through the engine's writes, so that each one merges with what another
// program did meanwhile, takes the table's locks and is told to the
// observers (this journal among them: the undo is a step of its own, J1).
// A redo is the undo of an undo. The order keeps every crash point sound:
// memo bytes a step cut are put back (and flushed) before any record points
// at them again; records are written back from the step's last change to
// its first, appended records cut off (or flagged deleted when others
// follow them); the header's version, date and flags go back once the
// records are written; and memo blocks the step added are cut off last,
// after the records that pointed at them were flushed.
#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/field_forms.h"
#include "engine/record_batch.h"
#include "engine/run_journal.h"

namespace {

constexpr uint8_t kDeleted = '*';
// The header bytes a header edit changes: version, the date, the table flags.
constexpr int kEditedBytes[] = {0, 1, 2, 3, 28};

struct Undo {
  RunJournal& j;
  DbfTable& t;
  const UndoQuestions& questions;
  UndoReport& report;
  JournalReader reader;
  StepScan scan;
  int answerAll = -1;  // kConflictOverwriteAll or kConflictSkipAll once given
  bool failed = false;
  bool dateRestored = false;  // the header's date went back to the one before the step
};

// Whether to write over what another program changed; record 0 is the header.
bool Overwrite(Undo& u, uint32_t record) {
  int answer = u.answerAll;
  if (answer < 0) answer = u.questions.conflict ? u.questions.conflict(u.questions.context, record) : kConflictSkipAll;
  if (answer == kConflictOverwriteAll || answer == kConflictSkipAll) u.answerAll = answer;
  const bool overwrite = answer == kConflictOverwrite || answer == kConflictOverwriteAll;
  if (!overwrite) ++u.report.skipped;
  return overwrite;
}

// ------------------------------------------------------- record batch ----

// A write of the batch that another program's change stopped: asked about,
// and written over the record as it is now, or left.
int Resolve(void* context, DbfTable& t, const RecordChange& c, int code) {
  Undo& u = *static_cast<Undo*>(context);
  // Another program's values stay where the change has none.
  if (code == kRecordConflict) return Overwrite(u, c.record) ? WriteRecordChange(t, c.record, c.was, c.now, true) : kRecordOk;
  if (code == kRecordNone || code == kRecordGone) {
    ++u.report.skipped;
    return kRecordOk;
  }
  return code;
}

void Flush(Undo& u, RecordBatch& b) {
  if (u.failed) return;
  if (BatchWrite(b, nullptr, BatchResolver{&u, Resolve}) != kRecordOk) u.failed = true;
}

// Adds the change of record from its bytes `from` to `to` at [offset,
// offset + length), over the record as the file holds it now.
void Add(Undo& u, RecordBatch& b, uint32_t record, uint32_t offset, uint32_t length, const uint8_t* from,
         const uint8_t* to) {
  if (u.failed) return;
  uint8_t* was = BatchAdd(b, record);
  if (was == nullptr) {
    Flush(u, b);
    was = u.failed ? nullptr : BatchAdd(b, record);
  }
  if (was == nullptr) return;
  const uint32_t size = u.t.header.recordLength;
  if (ReadRecord(u.t, record) != kRecordOk) {
    // A record no longer there: its slot writes nothing (and the write
    // says it is gone).
    std::memset(was, 0, 2 * size);
    return;
  }
  uint8_t* now = was + size;
  std::memcpy(was, u.t.recordBuffer, size);
  std::memcpy(now, u.t.recordBuffer, size);
  std::memcpy(was + offset, from, length);
  std::memcpy(now + offset, to, length);
}

// ---------------------------------------------------------- the memo ----

bool SameState(const MemoState& a, const MemoState& b) {
  return a.known && b.known && a.size == b.size && std::memcmp(a.counter, b.counter, 4) == 0;
}

bool NoteMemo(Undo& u, const MemoState& from, const MemoState& to) {
  uint8_t* p = JournalReserve(u.j, 26);
  if (p == nullptr) return false;
  JournalPut(u.j, kEntryMemo, PutMemo(p, MemoEntry{from, to}));
  return true;
}

// Puts back the memo bytes the step cut (the step is an undo that cut
// them), and its counter; flushed before any record points there again.
void GrowMemo(Undo& u) {
  const MemoEntry& m = u.scan.memoChange;
  if (!NoteMemo(u, m.to, m.from) || !JournalSync(u.j)) {
    u.failed = true;
    return;
  }
  Entry e;
  MemoBytesEntry bytes;
  u.t.unsynced |= kUnsyncedMemo;
  for (uint64_t at = u.scan.entries; !u.failed && at < u.scan.end && EntryAt(u.reader, at, &e); at = e.end)
    if (GetMemoBytes(e, &bytes) && !WriteAllAt(u.t.memoFile, bytes.at, bytes.bytes, bytes.length)) u.failed = true;
  if (!u.failed && (!WriteAllAt(u.t.memoFile, 0, m.from.counter, 4) || !SyncTable(u.t, kUnsyncedMemo)))
    u.failed = true;
}

// Cuts the memo file back from grown to before, its bytes noted first.
void CutMemo(Undo& u, const MemoState& grown, const MemoState& before) {
  auto* chunk = static_cast<uint8_t*>(EngineAlloc(kChunkBytes));
  bool ok = chunk != nullptr && SyncTable(u.t, kUnsyncedTable);
  for (uint64_t at = before.size; ok && at < grown.size;) {
    const uint32_t n = grown.size - at < kChunkBytes ? static_cast<uint32_t>(grown.size - at) : kChunkBytes;
    uint8_t* p = JournalReserve(u.j, 8 + n);
    ok = p != nullptr && ReadAllAt(u.t.memoFile, at, chunk, n);
    if (ok) JournalPut(u.j, kEntryMemoBytes, PutMemoBytes(p, MemoBytesEntry{at, n, chunk}));
    at += n;
  }
  EngineFree(chunk);
  ok = ok && NoteMemo(u, grown, before) && JournalSync(u.j);
  u.t.unsynced |= kUnsyncedMemo;
  if (!ok || !PlatFileSetSize(u.t.memoFile, static_cast<int64_t>(before.size)) ||
      !WriteAllAt(u.t.memoFile, 0, before.counter, 4))
    u.failed = true;
}

// --------------------------------------------------------- appending ----

// Re-appends the records of a cut entry (an undo's) in their order.
void AppendCut(Undo& u, const CutEntry& c) {
  const uint32_t length = u.t.header.recordLength;
  for (uint32_t i = 0; i < c.records && !u.failed; ++i) {
    std::memcpy(u.t.recordBuffer, c.bytes + size_t{i} * length, length);
    if (AppendRecord(u.t) != kRecordOk) u.failed = true;
  }
}

// Puts the bytes after the last record back as they were at the step's
// start, where all of them are known.
void RestoreTail(Undo& u, uint32_t count, uint64_t size, const uint8_t* tail, uint16_t tailLength) {
  const uint64_t end = u.t.header.headerLength + uint64_t{count} * u.t.header.recordLength;
  if (u.failed || u.t.header.recordCount != count || size != end + tailLength) return;
  u.t.unsynced |= kUnsyncedTable;
  if (!PlatFileSetSize(u.t.file, static_cast<int64_t>(size)) || !WriteAllAt(u.t.file, end, tail, tailLength))
    u.failed = true;
}

// The records first..last that the step appended: cut off when they are
// still the last ones (their bytes noted first, the last chunk first), else
// flagged deleted.
void TakeBackAppends(Undo& u, RecordBatch& b, uint32_t first, uint32_t last) {
  DbfTable& t = u.t;
  const uint32_t length = t.header.recordLength;
  if (first == 0 || last < first || u.failed) return;
  if (t.header.recordCount != last) {
    for (uint32_t r = first; r <= last && r <= t.header.recordCount && !u.failed; ++r) {
      if (ReadRecord(t, r) != kRecordOk || t.recordBuffer[0] == kDeleted) continue;
      const uint8_t flag = kDeleted, old = t.recordBuffer[0];
      Add(u, b, r, 0, 1, &old, &flag);
      ++u.report.flagged;
      ++u.report.records;
    }
    Flush(u, b);
    return;
  }
  TableState tail;
  const uint64_t end = t.header.headerLength + uint64_t{last} * length;
  uint64_t size = 0;
  if (FileLength(t.file, &size) && size > end) {
    tail.tailLength = static_cast<uint16_t>(size - end < kTailMax ? size - end : kTailMax);
    if (!ReadAllAt(t.file, end, tail.tail, tail.tailLength)) tail.tailLength = 0;
  }
  const uint32_t perChunk = kChunkBytes / length ? kChunkBytes / length : 1;
  auto* chunk = static_cast<uint8_t*>(EngineAlloc(size_t{perChunk} * length));
  bool ok = chunk != nullptr;
  for (uint32_t top = last; ok && top >= first;) {
    const uint32_t n = top - first + 1 < perChunk ? top - first + 1 : perChunk;
    const uint32_t from = top - n + 1;
    const CutEntry c{last, first - 1, from, n, tail.tailLength, tail.tail, chunk};
    uint8_t* p = JournalReserve(u.j, 18 + tail.tailLength + n * length);
    ok = p != nullptr && ReadAllAt(t.file, t.header.headerLength + uint64_t{from - 1} * length, chunk, n * length);
    if (ok) JournalPut(u.j, kEntryCut, PutCut(p, c, length));
    if (from == first) break;
    top = from - 1;
  }
  EngineFree(chunk);
  if (!ok || !JournalSync(u.j) || TruncateRecords(t, first - 1) != kRecordOk) {
    u.failed = true;
    return;
  }
  FlushHeader(t);
  if (t.headerChanged & kHeaderCountChanged) u.failed = true;
  u.report.records += last - first + 1;
  const TableState& before = u.scan.begin.table;
  if (before.count == first - 1) RestoreTail(u, first - 1, before.size, before.tail, before.tailLength);
}

// ------------------------------------------------------------ header ----

void RestoreHeader(Undo& u) {
  if (!u.scan.header || u.failed) return;
  const uint8_t* was = u.scan.headerWas;
  const uint8_t* now = u.scan.headerNow;
  bool changed = false, conflict = false;
  uint8_t file[kHeaderImage];
  PlatFileRefresh(u.t.file);
  if (!ReadAllAt(u.t.file, 0, file, kHeaderImage)) {
    u.failed = true;
    return;
  }
  for (int at : kEditedBytes) {
    changed = changed || was[at] != now[at];
    conflict = conflict || (was[at] != now[at] && file[at] != now[at]);
  }
  if (!changed || (conflict && !Overwrite(u, 0))) return;
  DbfHeader& h = u.t.header;
  const bool version = h.version != was[0];
  const bool date = was[1] != now[1] || was[2] != now[2] || was[3] != now[3];
  h.version = was[0];
  h.updateYear = was[1];
  h.updateMonth = was[2];
  h.updateDay = was[3];
  h.tableFlags = was[28];
  u.t.headerChanged |= kHeaderEdited;
  FlushHeader(u.t);
  if (u.t.headerChanged != 0) u.failed = true;
  if (version) ClassifyFields(u.t);
  u.dateRestored = date;
}

// ------------------------------------------------------------ records ----

// The step's changes and cuts, from its last entry to its first.
void WriteBack(Undo& u, RecordBatch& b) {
  const uint32_t length = u.t.header.recordLength;
  Entry e;
  for (uint64_t end = u.scan.end; !u.failed && EntryBefore(u.reader, end, u.scan.entries, &e); end = e.offset) {
    if (e.kind == kEntryChange) {
      ChangeEntry c;
      if (GetChange(e, &c) && uint32_t{c.offset} + c.length <= length) {
        Add(u, b, c.record, c.offset, c.length, c.now, c.was);
        ++u.report.records;
      }
    } else if (e.kind == kEntryCut) {
      CutEntry c;
      if (!GetCut(e, length, &c)) continue;
      Flush(u, b);
      AppendCut(u, c);
      u.report.records += c.records;
    }
  }
  Flush(u, b);
}

// A step that cut records (an undo of appends): their count written, and the
// file's bytes after them as they were.
void EndAppendCut(Undo& u) {
  if (!u.scan.cut || u.failed) return;
  FlushHeader(u.t);
  if (u.t.headerChanged & kHeaderCountChanged) u.failed = true;
  const uint64_t end = u.t.header.headerLength + uint64_t{u.scan.cutFrom} * u.t.header.recordLength;
  RestoreTail(u, u.scan.cutFrom, end + u.scan.cutTailLength, u.scan.cutTail, u.scan.cutTailLength);
}

int Run(Undo& u, const JournalStep& step, bool redo) {
  RunJournal& j = u.j;
  DbfTable& t = u.t;
  if (!ScanStep(u.reader, step.offset, step.end, t.header.recordLength, &u.scan)) return kUndoNoJournal;
  // What the step wrote is made durable first: a crash in the undo then
  // finds the table as the step left it wherever the undo has not been.
  if (!SyncTable(t)) return kUndoFailed;
  RefreshTable(t);
  // Another program that removed records (a pack) moved the others: the
  // step's records are not where it wrote them.
  if (t.header.recordCount < step.last.count) return kUndoRecordsGone;
  MemoState memo;
  TakeMemoState(t, &memo);
  // A step that cut the memo file: it grows again only from where the cut
  // left it, or its records would point at other memos.
  const bool grow = u.scan.memo && u.scan.memoChange.to.size < u.scan.memoChange.from.size;
  if (grow && !SameState(memo, u.scan.memoChange.to)) return kUndoMemoMoved;
  // A step that grew it (a memo store, an import, an undo that grew it
  // back): cut back only when nothing was written there since.
  MemoState grown, before;
  if (u.scan.memo && !grow) {
    grown = u.scan.memoChange.to;
    before = u.scan.memoChange.from;
  } else if (!u.scan.memo) {
    grown = step.last.memo;
    before = u.scan.begin.memo;
  }
  const bool cut = grown.known && before.known && grown.size > before.size;
  RecordBatch b;
  if (!BatchBegin(b, t) || !JournalBeginUndo(j, step, redo)) {
    BatchEnd(b);
    if (j.open) JournalEndStep(j);
    return kUndoFailed;
  }
  // The undo's own writes date nothing: the header gets the date it had
  // before the step (and the next change dates it again).
  const uint8_t stamped = t.dateStamped;
  t.dateStamped = 1;
  if (grow) GrowMemo(u);
  WriteBack(u, b);
  EndAppendCut(u);
  TakeBackAppends(u, b, u.scan.firstAppended, step.last.count);
  RestoreHeader(u);
  if (cut) {
    TakeMemoState(t, &memo);
    if (SameState(memo, grown)) CutMemo(u, grown, before);
    else u.report.memoKept = true;
  }
  t.dateStamped = u.dateRestored ? 0 : stamped;
  BatchEnd(b);
  JournalEndStep(j);
  t.bufferedRecord = 0;
  return u.failed ? kUndoFailed : kUndoDone;
}

}  // namespace

int UndoLast(RunJournal& j, bool redo, const UndoQuestions& questions, UndoReport* report) {
  UndoReport unused;
  UndoReport& r = report ? *report : unused;
  r = UndoReport{};
  if (j.table == nullptr) return kUndoNothing;
  if (j.open) JournalEndStep(j);
  const uint8_t wanted = redo ? kStepRedoable : kStepUndoable;
  uint32_t index = j.stepCount;
  for (uint32_t i = j.stepCount; i-- > 0;)
    if (j.steps[i].place == wanted) {
      index = i;
      break;
    }
  if (index == j.stepCount) return kUndoNothing;
  if (j.file == kNoFile || !JournalWriteOut(j)) return kUndoNoJournal;
  const JournalStep step = j.steps[index];
  r.subject = step.subject;
  Undo u{j, *j.table, questions, r, JournalReader{}, StepScan{}};
  if (!ReaderBegin(u.reader, j.file, j.size)) {
    ReaderEnd(u.reader);
    return kUndoNoJournal;
  }
  const int code = Run(u, step, redo);
  ReaderEnd(u.reader);
  return code;
}
