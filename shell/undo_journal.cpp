// The run's undo journal in run memory.
#include "shell/undo_journal.h"

#include <new>

#include "shell/host_copy.h"
#include "shell/messages.h"
#include "shell/report_error.h"

bool JournalPlaces(const Browser& b, char beside[kJournalPathMax], char fallback[kJournalPathMax]) {
  fallback[0] = 0;
  char folder[kPathMax];
  if (!PlatTemplateFolder(hostInfo.ModuleName, folder) || !JournalPathIn(folder, b.fileName, fallback))
    fallback[0] = 0;
  return JournalPathBeside(b.fileName, beside);
}

void StartJournal(Browser& b) {
  if (b.readOnly || b.journal != nullptr || b.table.file == kNoFile) return;
  char beside[kJournalPathMax], fallback[kJournalPathMax];
  void* block = RunAlloc(sizeof(RunJournal));
  if (block == nullptr) return;
  auto* journal = new (block) RunJournal();
  if (!JournalPlaces(b, beside, fallback) ||
      !OpenJournal(*journal, b.table, beside, fallback, uint64_t{b.undoLimit} * 1024)) {
    RunFree(block);
    return;
  }
  b.journal = journal;
}

void EndJournal(Browser& b) {
  if (b.journal == nullptr) return;
  CloseJournal(*b.journal);
  RunFree(b.journal);
  b.journal = nullptr;
}

void TellJournalMissing(Browser& b) {
  if (b.journal == nullptr || !b.journal->unavailable || b.journalToldMissing) return;
  b.journalToldMissing = 1;
  ReportTableMessage(b, MUndoNoJournal);
}
