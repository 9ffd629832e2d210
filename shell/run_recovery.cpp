// Recovering the pair commits and leftovers of interrupted runs.
#include "shell/run_recovery.h"

#include <cstdio>

#include "engine/journal_recovery.h"
#include "engine/pair_commit.h"
#include "engine/temporary_files.h"
#include "shell/host_calls.h"
#include "shell/host_temporary.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/step_text.h"
#include "shell/undo_journal.h"

namespace {

// The message of a recovery, 0 for none to show.
int RecoveryMessage(int recovery) {
  switch (recovery) {
    case kPairCompleted: return MPairCompleted;
    case kPairRolledBack: return MPairRolledBack;
    case kPairLeft: return MPairLeft;
    default: return 0;
  }
}

// Asks what to do with the last step of a journal a run left: roll it back
// (Enter) or keep it (Esc too, which writes nothing the user did not see).
int AskJournal(const JournalFound& found) {
  char step[128], line[192], text[768];
  StepText(found.kind, found.subject, step, sizeof step);
  std::snprintf(line, sizeof line, Msg(MJournalStep), step, static_cast<unsigned>(found.records));
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n\x01\n%s\n%s", Msg(MJournalTitle),
                Msg(found.ended ? MJournalEnded : MJournalCutOff), line, Msg(MJournalRollBack), Msg(MJournalKeep));
  const char* items = text;
  const int answer = hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Journal",
                                      reinterpret_cast<const char* const*>(items), 6, 2);
  return answer == 0 ? kRecoverRollBack : kRecoverKeep;
}

// The journal at path of a run that is gone: its last step rolled back or
// kept, as the user says, and the journal removed. True when the run
// changed the table: what it left of a change, or the rollback, the index
// files may not follow (a record write told to the keeper and never ended,
// keys of the values rolled back).
bool RecoverJournalAt(const Browser& b, const char* path) {
  JournalFound found;
  if (path[0] == 0 || !FindJournal(path, &found) || found.busy) return false;
  // A journal with no step noted no change: it goes without a question.
  const int choice = found.readable && found.steps ? AskJournal(found) : kRecoverKeep;
  const int code = RecoverJournal(path, b.fileName, choice);
  if (!found.steps && code == kRecovered) return false;
  const int message = code == kRecoverOtherTable ? MJournalOtherTable
                      : code != kRecovered       ? MJournalFailed
                      : choice == kRecoverRollBack ? MJournalRolledBack
                                                   : MJournalKept;
  ReportTableMessage(b, message);
  return code != kRecoverOtherTable;
}

}  // namespace

bool RecoverAtStart(const Browser& b) {
  if (const int message = RecoveryMessage(RecoverPair(b.fileName))) ReportTableMessage(b, message);
  char beside[kJournalPathMax], fallback[kJournalPathMax];
  bool rolledBack = JournalPlaces(b, beside, fallback) && RecoverJournalAt(b, beside);
  rolledBack = RecoverJournalAt(b, fallback) || rolledBack;
  RemoveLeftoversNear(b.fileName);
  char folder[kPathMax];
  if (HostTemporaryFolder(folder)) RemoveLeftovers(folder, nullptr);
  return rolledBack;
}

void ReportExportRecovery(const Browser& b, const char* target, int recovery) {
  if (const int message = RecoveryMessage(recovery)) ReportFileLine(b, target, Msg(message));
}
