// The journal's writer: the observer that notes each change before it is
// written, the steps, the file, and its bound.
//
// Invariants of the journal (the crash tests cite them):
//  J1. Every change to the table is noted and the note flushed before the
//      change is written: a record's old and new bytes (the span the write
//      changes), the table's count, length and tail before its first append
//      of a step, the header's old and new image. A batch of record writes
//      (PrepareRecordWrites) is noted whole and flushed once, before its
//      first write; a write of the batch that is not the one noted (another
//      program changed the record meanwhile) is noted and flushed by itself.
//      A write the journal cannot note is refused: nothing reaches the table
//      that the journal does not hold.
//  J2. The journal file comes into being whole: its magic and file entry are
//      written to a temporary file, flushed, and renamed to the journal's
//      name (which makes the name durable) before any entry follows.
//  J3. Entries are only ever added at the end, each framed with its length
//      and checksum; a reader takes the entries up to the first bad frame.
//      Since every note a change needs was flushed before the change (J1),
//      what a crash cuts off the journal's end describes nothing that
//      reached the table.
//  J4. A step is one command (or one undo or redo): its begin entry holds the
//      table's and the memo file's state before it (the memo file's taken
//      when the command began, before a memo store could grow it), its end
//      entry their state after it. Records a step appended are cut back, not
//      noted one by one; a record the step appended and then wrote is
//      covered by that.
//  J5. When the file passes the bound at the end of a step, it is rewritten
//      through a temporary file that replaces it atomically (R1-R5), with the
//      newest steps that fit half the bound (the newest one always), so a
//      crash then leaves the old journal or the new one; the steps dropped
//      are the oldest ones of either side.
//  J6. The journal is removed only by CloseJournal, when the history ends,
//      or by the recovery of a run that did not end (J7).
//  J7. That recovery (journal_recovery.cpp) writes the last step's saved
//      bytes back at their places in the order an undo takes (memo bytes a
//      cut took away, the records from the last change to the first,
//      appended records cut off, the header, memo blocks the step added),
//      each action one that can be repeated, and removes the journal only
//      after the table and its memo file were flushed.
#include "engine/run_journal.h"

#include <cstdio>
#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"
#include "engine/file_rewrite.h"

namespace {

constexpr char kJournalSuffix[] = ".~tab-journal";
constexpr uint32_t kFirstBuffer = 64 * 1024;
// Notes beyond this many bytes go to the file before more are noted.
constexpr uint32_t kWriteOut = 1024 * 1024;
constexpr uint32_t kCopyChunk = 256 * 1024;

const char* BaseName(const char* path) { return path + FolderLength(path); }

void TakeTableState(const DbfTable& t, TableState* s) {
  *s = TableState{};
  s->count = t.header.recordCount;
  if (!FileLength(t.file, &s->size)) return;
  const uint64_t end = t.header.headerLength + uint64_t{s->count} * t.header.recordLength;
  if (s->size <= end) return;
  const uint64_t tail = s->size - end;
  const auto length = static_cast<uint16_t>(tail < kTailMax ? tail : kTailMax);
  if (ReadAllAt(t.file, end, s->tail, length)) s->tailLength = length;
}

}  // namespace

// ------------------------------------------------- states and the buffer ----

void TakeMemoState(const DbfTable& t, MemoState* m) {
  *m = MemoState{};
  if (t.memoFile == kNoFile || t.memoReadOnly) return;
  uint64_t size = 0;
  if (!FileLength(t.memoFile, &size)) return;
  m->size = size;
  if (size >= 4 && !ReadAllAt(t.memoFile, 0, m->counter, 4)) return;
  m->known = 1;
}

bool JournalWriteOut(RunJournal& j) {
  if (j.used == 0) return true;
  if (j.file == kNoFile || !WriteAllAt(j.file, j.size, j.buffer, j.used)) return false;
  j.size += j.used;
  j.used = 0;
  return true;
}

bool JournalSync(RunJournal& j) { return JournalWriteOut(j) && PlatFileFlush(j.file); }

uint8_t* JournalReserve(RunJournal& j, uint32_t n) {
  const uint32_t need = n + kFrameSize;
  if (j.used != 0 && j.used + need > kWriteOut && !JournalWriteOut(j)) return nullptr;
  if (j.used + need > j.capacity) {
    uint32_t capacity = j.capacity ? j.capacity : kFirstBuffer;
    while (capacity < j.used + need) capacity *= 2;
    auto* grown = static_cast<uint8_t*>(EngineAlloc(capacity));
    if (grown == nullptr) return nullptr;
    if (j.used != 0) std::memcpy(grown, j.buffer, j.used);
    EngineFree(j.buffer);
    j.buffer = grown;
    j.capacity = capacity;
  }
  return j.buffer + j.used + kFrameHead;
}

void JournalPut(RunJournal& j, uint8_t kind, uint32_t length) { j.used += FrameEntry(j.buffer + j.used, kind, length); }

namespace {

// ----------------------------------------------------------- the file ----

// J2: magic and file entry into a temporary file, flushed, renamed to target.
bool MakeAt(RunJournal& j, const char* target) {
  if (target[0] == 0) return false;
  char temporary[kTemporaryPathMax];
  const PlatFile file = CreateTemporary(target, "j", kFileWrite, temporary);
  if (file == kNoFile) return false;
  FileEntry head;
  head.process = PlatProcessId();
  head.headerLength = j.table->header.headerLength;
  head.recordLength = j.table->header.recordLength;
  std::snprintf(head.table, sizeof head.table, "%s", j.table->path ? BaseName(j.table->path) : "");
  std::snprintf(head.memo, sizeof head.memo, "%s", j.table->memoPath ? BaseName(j.table->memoPath) : "");
  uint8_t bytes[sizeof kJournalMagic + kFrameSize + kFileEntryMax];
  std::memcpy(bytes, kJournalMagic, sizeof kJournalMagic);
  const uint32_t length = PutFileEntry(bytes + sizeof kJournalMagic + kFrameHead, head);
  const uint32_t size = sizeof kJournalMagic + FrameEntry(bytes + sizeof kJournalMagic, kEntryFile, length);
  const bool written = WriteAllAt(file, 0, bytes, size) && PlatFileFlush(file);
  PlatFileClose(file);
  if (!written || !PlatFileRename(temporary, target)) {
    PlatFileDelete(temporary);
    return false;
  }
  j.file = PlatFileOpen(target, kFileRead | kFileWrite | kShareRead | kRandomAccess);
  if (j.file == kNoFile) {
    PlatFileDelete(target);
    return false;
  }
  if (target != j.path) std::memcpy(j.path, target, std::strlen(target) + 1);
  j.size = size;
  return true;
}

bool MakeFile(RunJournal& j) {
  if (j.file != kNoFile) return true;
  if (j.unavailable) return false;
  char fallback[kJournalPathMax];
  if (MakeAt(j, j.path) || (j.fallback && j.table->path && j.fallback(j.table->path, fallback) && MakeAt(j, fallback)))
    return true;
  j.unavailable = true;
  return false;
}

// -------------------------------------------------------------- notes ----

bool NoteBegin(RunJournal& j) {
  if (j.noted) return true;
  if (!MakeFile(j)) return false;
  BeginEntry b;
  b.number = j.nextNumber;
  b.undoes = j.undoes;
  b.kind = j.kind;
  b.subject = j.subject;
  TakeTableState(*j.table, &b.table);
  b.memo = j.memoBefore;
  uint8_t* p = JournalReserve(j, kBeginMax);
  if (p == nullptr) return false;
  j.stepOffset = j.size + j.used;
  JournalPut(j, kEntryBegin, PutBegin(p, b));
  j.noted = true;
  return true;
}

bool NoteChange(RunJournal& j, uint32_t record, const uint8_t* was, const uint8_t* now) {
  const uint32_t length = j.table->header.recordLength;
  uint32_t first = 0;
  while (first < length && was[first] == now[first]) ++first;
  if (first == length) return true;
  uint32_t last = length - 1;
  while (was[last] == now[last]) --last;
  const ChangeEntry c{record, static_cast<uint16_t>(first), static_cast<uint16_t>(last - first + 1), was + first,
                      now + first};
  uint8_t* p = JournalReserve(j, 8 + 2 * c.length);
  if (p == nullptr) return false;
  JournalPut(j, kEntryChange, PutChange(p, c));
  return true;
}

// A mark to go back to when what was noted after it cannot be made durable:
// the change it was for is refused, so the journal must not claim it.
struct Mark {
  uint32_t used;
  bool noted;
};

bool Refused(RunJournal& j, const Mark& mark) {
  j.used = mark.used < j.used ? mark.used : j.used;
  j.noted = mark.noted && j.noted;
  return false;
}

// --------------------------------------------------------- observing ----

void BeginImplicitStep(RunJournal& j) {
  if (!j.open) JournalBeginStep(j, kStepOther);
}

// The write of record is one of the batch noted last.
bool WasPrepared(RunJournal& j, uint32_t record, const uint8_t* was, const uint8_t* now) {
  const uint32_t length = j.table->header.recordLength;
  for (uint32_t k = j.preparedNext; k < j.preparedCount; ++k) {
    const RecordChange& c = j.prepared[k];
    if (c.record == record && std::memcmp(c.was, was, length) == 0 && std::memcmp(c.now, now, length) == 0) {
      j.preparedNext = k + 1;
      return true;
    }
  }
  return false;
}

int Before(void* context, const DbfTable&, uint32_t record, const uint8_t* was, const uint8_t* now) {
  RunJournal& j = *static_cast<RunJournal*>(context);
  BeginImplicitStep(j);
  if (j.unavailable) return kRecordOk;
  const Mark mark{j.used, j.noted};
  if (was == nullptr) {
    if (j.firstAppended != 0) return kRecordOk;
    uint8_t* p = nullptr;
    if (!NoteBegin(j) || (p = JournalReserve(j, 4)) == nullptr) return j.unavailable ? kRecordOk : kRecordIoError;
    JournalPut(j, kEntryAppend, PutAppend(p, record));
    if (!JournalSync(j)) return Refused(j, mark), kRecordIoError;
    j.firstAppended = record;
    return kRecordOk;
  }
  if ((j.firstAppended != 0 && record >= j.firstAppended) || WasPrepared(j, record, was, now)) return kRecordOk;
  if (!NoteBegin(j)) return j.unavailable ? kRecordOk : kRecordIoError;
  if (!NoteChange(j, record, was, now) || !JournalSync(j)) return Refused(j, mark), kRecordIoError;
  return kRecordOk;
}

void After(void* context, const DbfTable&, uint32_t, const uint8_t*, const uint8_t*) {
  ++static_cast<RunJournal*>(context)->records;
}

int Header(void* context, const DbfTable&, const uint8_t* was, const uint8_t* now) {
  RunJournal& j = *static_cast<RunJournal*>(context);
  BeginImplicitStep(j);
  if (j.unavailable) return kRecordOk;
  const Mark mark{j.used, j.noted};
  if (!NoteBegin(j)) return j.unavailable ? kRecordOk : kRecordIoError;
  HeaderEntry h;
  std::memcpy(h.was, was, kHeaderImage);
  std::memcpy(h.now, now, kHeaderImage);
  uint8_t* p = JournalReserve(j, 2 * kHeaderImage);
  if (p == nullptr) return Refused(j, mark), kRecordIoError;
  JournalPut(j, kEntryHeader, PutHeader(p, h));
  if (!JournalSync(j)) return Refused(j, mark), kRecordIoError;
  return kRecordOk;
}

int Prepare(void* context, const DbfTable&, const RecordChange* changes, uint32_t count) {
  RunJournal& j = *static_cast<RunJournal*>(context);
  BeginImplicitStep(j);
  j.prepared = nullptr;
  j.preparedCount = j.preparedNext = 0;
  if (j.unavailable) return kRecordOk;
  const Mark mark{j.used, j.noted};
  if (!NoteBegin(j)) return j.unavailable ? kRecordOk : kRecordIoError;
  for (uint32_t i = 0; i < count; ++i) {
    if (j.firstAppended != 0 && changes[i].record >= j.firstAppended) continue;
    if (!NoteChange(j, changes[i].record, changes[i].was, changes[i].now)) return Refused(j, mark), kRecordIoError;
  }
  if (!JournalSync(j)) return Refused(j, mark), kRecordIoError;
  j.prepared = changes;
  j.preparedCount = count;
  return kRecordOk;
}

// --------------------------------------------------------- the bound ----

bool AddStep(RunJournal& j, const JournalStep& step) {
  if (j.stepCount == j.stepCapacity) {
    const uint32_t capacity = j.stepCapacity ? 2 * j.stepCapacity : 16;
    auto* grown = static_cast<JournalStep*>(EngineAlloc(sizeof(JournalStep) * capacity));
    if (grown == nullptr) return false;
    if (j.stepCount != 0) std::memcpy(grown, j.steps, sizeof(JournalStep) * j.stepCount);
    EngineFree(j.steps);
    j.steps = grown;
    j.stepCapacity = capacity;
  }
  j.steps[j.stepCount++] = step;
  return true;
}

// Copies the bytes [from, from + size) of the open journal to out at at.
bool CopyBytes(const RunJournal& j, uint64_t from, uint64_t size, PlatFile out, uint64_t at) {
  auto* chunk = static_cast<uint8_t*>(EngineAlloc(kCopyChunk));
  bool ok = chunk != nullptr;
  for (uint64_t done = 0; ok && done < size;) {
    const uint32_t n = size - done < kCopyChunk ? static_cast<uint32_t>(size - done) : kCopyChunk;
    ok = ReadAllAt(j.file, from + done, chunk, n) && WriteAllAt(out, at + done, chunk, n);
    done += n;
  }
  EngineFree(chunk);
  return ok;
}

// J5: the newest steps that fit half the bound, the newest one whatever its
// size, written to a new journal that replaces the old one.
void KeepToBound(RunJournal& j) {
  if (j.size <= j.bound || j.stepCount == 0 || j.file == kNoFile) return;
  uint32_t keepFrom = j.stepCount;
  uint64_t kept = 0;
  for (uint32_t i = j.stepCount; i-- > 0;) {
    const JournalStep& s = j.steps[i];
    if (s.place == kStepGone) continue;
    const uint64_t size = s.end - s.offset;
    if (keepFrom != j.stepCount && kept + size > j.bound / 2) break;
    kept += size;
    keepFrom = i;
  }
  // The kept steps with their offsets in the new file, taken only once it
  // stands: until then the old journal and its steps are the history.
  auto* steps = static_cast<JournalStep*>(EngineAlloc(sizeof(JournalStep) * j.stepCapacity));
  FileRewrite rewrite{};
  if (steps == nullptr || RewriteBegin(rewrite, j.path) != kRewriteDone) {
    EngineFree(steps);
    return;
  }
  Entry head;
  JournalReader reader;
  bool ok = ReaderBegin(reader, j.file, j.size) && EntryAt(reader, sizeof kJournalMagic, &head);
  ReaderEnd(reader);
  ok = ok && CopyBytes(j, 0, head.end, rewrite.file, 0);
  uint64_t at = head.end;
  uint32_t count = 0;
  for (uint32_t i = keepFrom; ok && i < j.stepCount; ++i) {
    JournalStep s = j.steps[i];
    if (s.place == kStepGone) continue;
    ok = CopyBytes(j, s.offset, s.end - s.offset, rewrite.file, at);
    s.end = at + (s.end - s.offset);
    s.offset = at;
    at = s.end;
    steps[count++] = s;
  }
  if (!ok) {
    RewriteAbandon(rewrite);
    EngineFree(steps);
    return;
  }
  PlatFileClose(j.file);
  const bool replaced = RewriteCommit(rewrite) == kRewriteDone;
  j.file = PlatFileOpen(j.path, kFileRead | kFileWrite | kShareRead | kRandomAccess);
  if (j.file == kNoFile) {
    // No journal can be written any more: the run goes on with no undo.
    j.stepCount = 0;
    j.unavailable = true;
  } else if (replaced) {
    EngineFree(j.steps);
    j.steps = steps;
    steps = nullptr;
    j.stepCount = count;
    j.size = at;
  }
  EngineFree(steps);
}

}  // namespace

bool JournalPathBeside(const char* tablePath, char* out) {
  const int length = std::snprintf(out, kJournalPathMax, "%s%s", tablePath, kJournalSuffix);
  return length > 0 && length < kJournalPathMax;
}

bool JournalPathIn(const char* folder, const char* tablePath, char* out) {
  char named[kJournalPathMax];
  char folded[kJournalPathMax > 260 ? kJournalPathMax : 260];
  if (!JournalPathBeside(tablePath, named) || !PlatTemplateFile(folder, named, folded)) return false;
  const int length = std::snprintf(out, kJournalPathMax, "%s", folded);
  return length > 0 && length < kJournalPathMax;
}

bool OpenJournal(RunJournal& j, DbfTable& t, const char* path, bool (*fallback)(const char* tablePath, char* out),
                 uint64_t bound) {
  j = RunJournal{};
  j.table = &t;
  j.bound = bound;
  j.fallback = fallback;
  std::snprintf(j.path, sizeof j.path, "%s", path);
  RecordObserver o;
  o.context = &j;
  o.before = Before;
  o.after = After;
  o.header = Header;
  o.prepare = Prepare;
  return AddRecordObserver(t, o);
}

void CloseJournal(RunJournal& j) {
  if (j.table == nullptr) return;
  if (j.open) JournalEndStep(j);
  RemoveRecordObserver(*j.table, &j);
  if (j.file != kNoFile) {
    PlatFileClose(j.file);
    PlatFileDelete(j.path);
  }
  EngineFree(j.buffer);
  EngineFree(j.steps);
  j = RunJournal{};
}

void JournalBeginStep(RunJournal& j, uint8_t kind) {
  if (j.table == nullptr) return;
  if (j.open) JournalEndStep(j);
  j.open = true;
  j.noted = false;
  j.kind = kind;
  j.subject = kind;
  j.undoes = 0;
  j.firstAppended = 0;
  j.records = 0;
  j.prepared = nullptr;
  j.preparedCount = j.preparedNext = 0;
  TakeMemoState(*j.table, &j.memoBefore);
}

bool JournalBeginUndo(RunJournal& j, const JournalStep& step, bool redo) {
  JournalBeginStep(j, redo ? kStepRedo : kStepUndo);
  j.subject = step.subject;
  j.undoes = step.number;
  return NoteBegin(j);
}

void JournalStepKind(RunJournal& j, uint8_t kind) {
  if (j.open && !j.noted) j.kind = j.subject = kind;
}

void JournalEndStep(RunJournal& j) {
  if (!j.open) return;
  j.open = false;
  j.prepared = nullptr;
  j.preparedCount = j.preparedNext = 0;
  if (!j.noted) return;
  EndEntry end;
  end.count = j.table->header.recordCount;
  FileLength(j.table->file, &end.tableSize);
  TakeMemoState(*j.table, &end.memo);
  uint8_t* p = JournalReserve(j, kEndMax);
  if (p != nullptr) JournalPut(j, kEntryEnd, PutEnd(p, end));
  // The end entry needs no flush: what it says is not needed to roll back.
  JournalWriteOut(j);
  if (j.kind == kStepSave && j.firstAppended != 0) j.subject = kStepAppend;
  JournalStep step{j.stepOffset, j.size + j.used, j.nextNumber++, j.undoes, j.kind, j.subject, kStepUndoable,
                   j.records, end};
  if (j.kind == kStepUndo) step.place = kStepRedoable;
  for (uint32_t i = 0; i < j.stepCount; ++i) {
    JournalStep& s = j.steps[i];
    if (j.undoes != 0 ? s.number == j.undoes : s.place == kStepRedoable) s.place = kStepGone;
  }
  if (!AddStep(j, step)) j.stepCount = 0;
  j.noted = false;
  KeepToBound(j);
}

uint32_t UndoableSteps(const RunJournal& j) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < j.stepCount; ++i) n += j.steps[i].place == kStepUndoable ? 1 : 0;
  return n;
}

uint32_t RedoableSteps(const RunJournal& j) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < j.stepCount; ++i) n += j.steps[i].place == kStepRedoable ? 1 : 0;
  return n;
}

uint8_t LastUndoableKind(const RunJournal& j) {
  for (uint32_t i = j.stepCount; i-- > 0;)
    if (j.steps[i].place == kStepUndoable) return j.steps[i].subject;
  return 0;
}
