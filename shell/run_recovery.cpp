// Recovering the pair commits and leftovers of interrupted runs.
#include "shell/run_recovery.h"

#include <cstdio>

#include "engine/pair_commit.h"
#include "engine/temporary_files.h"
#include "shell/host_calls.h"
#include "shell/host_temporary.h"
#include "shell/messages.h"
#include "shell/report_error.h"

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

}  // namespace

void RecoverAtStart(const Browser& b) {
  if (const int message = RecoveryMessage(RecoverPair(b.fileName))) ReportTableMessage(b, message);
  RemoveLeftoversNear(b.fileName);
  char folder[kPathMax];
  if (HostTemporaryFolder(folder)) RemoveLeftovers(folder, nullptr);
}

void ReportExportRecovery(const Browser& b, const char* target, int recovery) {
  if (const int message = RecoveryMessage(recovery)) ReportFileLine(b, target, Msg(message));
}
