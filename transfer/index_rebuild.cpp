// The rebuild on request, and after the recovery of a run that did not end:
// the order's cursor is opened again on the new file, since the old pages
// are gone. The rebuild holds the table's file locks while it reads the
// records, as a pack does, so that no program that locks writes a record
// (and its keys into the old files) the new files would miss; a lock
// another program holds refuses it.
#include "transfer/index_rebuild.h"

#include <cstdio>

#include "engine/table_locks.h"
#include "screen/grid.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

// The kept files written again under the table's locks (*code the rebuild's
// code, *failed the first file that could not be written); false when
// another program holds a lock.
bool RebuildLocked(Browser& b, int* code, uint16_t* rebuilt, uint16_t* failed) {
  if (!TakeTableLocks(b.table)) {
    ReportError(b, kErrTableLocked);
    return false;
  }
  *code = RebuildKeptFiles(b.indexes->keeper, rebuilt, failed);
  ReleaseTableLocks(b.table);
  return true;
}

void ReportRebuildFailed(const Browser& b, uint16_t failed) {
  char name[kPathMax], line[256];
  std::snprintf(line, sizeof line, Msg(MRebuildFailed), IndexFileName(*b.indexes, failed, name, sizeof name));
  ReportTableLine(b, line);
}

}  // namespace

void RebuildAfterInterruptedRun(Browser& b) {
  if (!b.indexes || !b.indexes->watching) return;
  int code = kIndexOk;
  uint16_t rebuilt = 0, failed = 0;
  // A file the keeper cannot keep current was not written by that run.
  if (RebuildLocked(b, &code, &rebuilt, &failed) && code != kIndexOk && KeeperCanKeep(b.indexes->keeper, failed))
    ReportRebuildFailed(b, failed);
}

CommandResult RebuildIndexes(Browser& b) {
  BrowseIndexes* x = b.indexes;
  if (!x || x->set.count == 0) {
    ReportTableMessage(b, MIndexNone);
    return kCommandNothing;
  }
  if (!x->watching || !ConfirmOkCancel(MRebuildQuestion, "Indexes")) return kCommandNothing;
  const int16_t orderFile = x->orderFile;
  const uint16_t orderTag = x->orderTag;
  SelectIndexOrder(b, -1, 0);
  int code = kIndexOk;
  uint16_t rebuilt = 0, failed = 0;
  const bool locked = RebuildLocked(b, &code, &rebuilt, &failed);
  SelectIndexOrder(b, orderFile, orderTag);
  if (!locked) return kCommandNothing;
  DrawGrid(b);
  if (code != kIndexOk) {
    ReportRebuildFailed(b, failed);
  } else {
    char line[256];
    std::snprintf(line, sizeof line, Msg(MRebuildDone), static_cast<unsigned>(rebuilt));
    ReportTableLine(b, line);
  }
  return kCommandChanged;
}
