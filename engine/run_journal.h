// The run journal: a file beside the open table (or in another folder when
// the table's cannot take it) that holds, before any change reaches the
// table, what the change replaces. It watches the table as a RecordObserver
// (every record write, append and header write), and the run marks where
// each command begins and ends: a command is one step. Steps are undone and
// redone from it (journal_undo.cpp), and the last step of a run that was cut
// off is rolled back from it at the next open (journal_recovery.h). The
// file goes when the run ends normally; it is kept to a bound, the oldest
// steps dropped. run_journal.cpp holds the invariants.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"
#include "engine/journal_format.h"
#include "engine/temporary_files.h"

// What a step is: the command that made it, or an undo or redo.
enum StepKind : uint8_t {
  kStepOther = 0,    // a write outside a command
  kStepEdit = 1,     // an in-place edit (Enter, Ctrl+Del)
  kStepSave = 2,     // a record saved from the record editor
  kStepAppend = 3,   // a record appended
  kStepFlags = 4,    // deletion flags (Del, Ctrl+D, Ctrl+I)
  kStepReplace = 5,  // a replace run
  kStepImport = 6,   // an import
  kStepHeader = 7,   // a header edit
  kStepMemo = 8,     // a memo saved
  kStepUndo = 9,     // an undo of another step
  kStepRedo = 10,    // a redo (an undo of an undo)
};

// Where a step stands in the history.
enum StepPlace : uint8_t {
  kStepGone = 0,      // undone and redone, or replaced by a new command: no longer reachable
  kStepUndoable = 1,  // on the undo side (the last one is undone first)
  kStepRedoable = 2,  // an undo on the redo side (the last one is redone first)
};

struct JournalStep {
  uint64_t offset;   // of its begin entry in the journal file
  uint64_t end;      // past its last entry
  uint32_t number;
  uint32_t undoes;   // the step an undo or redo took back, 0 for a command
  uint8_t kind;      // StepKind
  uint8_t subject;   // the command kind it is or takes back
  uint8_t place;     // StepPlace
  uint32_t records;  // records written or appended
  EndEntry last;     // the table and memo file after it
};

inline constexpr int kJournalPathMax = kTemporaryPathMax;

struct RunJournal {
  DbfTable* table = nullptr;
  char path[kJournalPathMax] = {};      // where the journal is, or is made at the first change
  // Where it goes when path's folder takes no file: asked only then (the
  // place may be a folder that asking makes); false or null for none.
  bool (*fallback)(const char* tablePath, char* out) = nullptr;
  PlatFile file = kNoFile;
  uint64_t size = 0;                    // bytes written to the file
  uint64_t bound = 0;                   // the size the journal is kept to, the last step aside
  bool unavailable = false;             // no journal file can be made: changes go on with no undo
  // Entries noted and not yet written.
  uint8_t* buffer = nullptr;
  uint32_t used = 0;
  uint32_t capacity = 0;
  // The step being recorded.
  bool open = false;         // a step is under way
  bool noted = false;        // its begin entry is noted
  uint8_t kind = 0;
  uint8_t subject = 0;
  uint32_t undoes = 0;
  uint32_t firstAppended = 0;  // the first record it appended, 0 none
  uint32_t records = 0;
  uint64_t stepOffset = 0;
  MemoState memoBefore;        // the memo file when the step began
  // The batch last prepared (PrepareRecordWrites): its writes need no note.
  const RecordChange* prepared = nullptr;
  uint32_t preparedCount = 0;
  uint32_t preparedNext = 0;
  // The steps in the file, in order.
  JournalStep* steps = nullptr;
  uint32_t stepCount = 0;
  uint32_t stepCapacity = 0;
  uint32_t nextNumber = 1;
};

// Watches table (open for writing) with a journal at path, or where fallback
// says when path's folder takes no new file; nothing is written before the
// first change. bound is in bytes. False when the table takes no more
// observers or memory is short (the run then goes on with no undo).
bool OpenJournal(RunJournal& journal, DbfTable& table, const char* path,
                 bool (*fallback)(const char* tablePath, char* out), uint64_t bound);
// Stops watching and removes the journal file: the history ends (at the end
// of a run, after the table was closed, and before a pack).
void CloseJournal(RunJournal& journal);
// A command begins (kind: StepKind) and ends: one step. A write outside a
// begun step begins a step of kStepOther that the next end closes.
void JournalBeginStep(RunJournal& journal, uint8_t kind);
void JournalEndStep(RunJournal& journal);
// The step under way is of kind after all (a command that turns out to save
// a memo); a step of kStepSave that appended is kStepAppend by itself.
void JournalStepKind(RunJournal& journal, uint8_t kind);
// The steps that Ctrl+Z and Ctrl+Shift+Z would take back; the kind of the
// last of each (0 when none).
uint32_t UndoableSteps(const RunJournal& journal);
uint32_t RedoableSteps(const RunJournal& journal);
uint8_t LastUndoableKind(const RunJournal& journal);
// The path of the journal of the table at tablePath beside it (its name and
// ".~tab-journal"), or of a journal folded into folder (PlatTemplateFile);
// false when it does not fit kJournalPathMax.
bool JournalPathBeside(const char* tablePath, char* out);
bool JournalPathIn(const char* folder, const char* tablePath, char* out);

// ------------------------------------------------------------ undo ----

// What an undo asks when it would write over a value another program
// changed since the step (record 0: the header): the answer says what to do.
enum ConflictAnswer : int {
  kConflictOverwrite = 0,  // this one
  kConflictSkip = 1,       // not this one
  kConflictOverwriteAll = 2,
  kConflictSkipAll = 3,
};
struct UndoQuestions {
  void* context = nullptr;
  int (*conflict)(void* context, uint32_t record) = nullptr;  // null: skip every one
};

enum UndoCode : int {
  kUndoDone = 0,
  kUndoNothing = 1,     // no step to take back
  kUndoFailed = 2,      // a read or write failed part way (what was taken back is a step of its own)
  kUndoMemoMoved = 3,   // the memo file is no longer as the step left it: nothing taken back
  kUndoNoJournal = 4,   // the journal cannot be read
  kUndoRecordsGone = 5, // records were removed since the step: its record numbers no longer hold
};

struct UndoReport {
  uint8_t subject = 0;    // the command kind taken back
  uint32_t records = 0;   // records written back
  uint32_t flagged = 0;   // appended records that were no longer last: flagged deleted instead
  uint32_t skipped = 0;   // records (or the header) another program changed, left as they are
  bool memoKept = false;  // the memo file had changed since: its new blocks stay
};
// Takes back the last undoable step (redo: the last redoable one) as a step
// of its own.
int UndoLast(RunJournal& journal, bool redo, const UndoQuestions& questions, UndoReport* report);

// ---------------------------------------- notes of an undo (journal_undo.cpp) ----

// The memo file's length and counter now (known 0 without a writable one).
void TakeMemoState(const DbfTable& table, MemoState* state);
// Begins the step that takes step back (an undo, or with redo a redo), its
// begin entry noted at once; false when it cannot be noted.
bool JournalBeginUndo(RunJournal& journal, const JournalStep& step, bool redo);
// Room for a payload of up to n bytes after what is noted; null when memory
// is short or the file refuses what was noted before.
uint8_t* JournalReserve(RunJournal& journal, uint32_t n);
// Frames the length payload bytes put at JournalReserve's answer as kind.
void JournalPut(RunJournal& journal, uint8_t kind, uint32_t length);
// What is noted, written to the file; and written and flushed (J1).
bool JournalWriteOut(RunJournal& journal);
bool JournalSync(RunJournal& journal);
