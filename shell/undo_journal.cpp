// The run's undo journal in run memory.
#include "shell/undo_journal.h"

#include <new>

#include "shell/host_copy.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// The journal's place in the template folder.
bool InTemplateFolder(const char* tablePath, char* out) {
  char folder[kPathMax];
  return PlatTemplateFolder(hostInfo.ModuleName, folder) && JournalPathIn(folder, tablePath, out);
}

}  // namespace

bool JournalPlaces(const Browser& b, char beside[kJournalPathMax], char fallback[kJournalPathMax]) {
  if (!InTemplateFolder(b.fileName, fallback)) fallback[0] = 0;
  return JournalPathBeside(b.fileName, beside);
}

void StartJournal(Browser& b) {
  if (b.readOnly || b.journal != nullptr || b.table.file == kNoFile) return;
  char beside[kJournalPathMax];
  void* block = RunAlloc(sizeof(RunJournal));
  if (block == nullptr) return;
  auto* journal = new (block) RunJournal();
  if (!JournalPathBeside(b.fileName, beside) ||
      !OpenJournal(*journal, b.table, beside, InTemplateFolder, uint64_t{b.undoLimit} * 1024)) {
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
