// The rebuild on request: the order's cursor is opened again on the new
// file, since the old pages are gone. The rebuild holds the table's file
// locks while it reads the records, as a pack does, so that no program that
// locks writes a record (and its keys into the old files) the new files
// would miss; a lock another program holds refuses it.
#include "transfer/index_rebuild.h"

#include <cstdio>

#include "engine/table_locks.h"
#include "screen/grid.h"
#include "shell/browse_indexes.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

CommandResult RebuildIndexes(Browser& b) {
  BrowseIndexes* x = b.indexes;
  if (!x || x->set.count == 0) {
    ReportTableMessage(b, MIndexNone);
    return kCommandNothing;
  }
  if (!x->watching || !ConfirmOkCancel(MRebuildQuestion, "Indexes")) return kCommandNothing;
  if (!TakeTableLocks(b.table)) {
    ReportError(b, kErrTableLocked);
    return kCommandNothing;
  }
  const int16_t orderFile = x->orderFile;
  const uint16_t orderTag = x->orderTag;
  SelectIndexOrder(b, -1, 0);
  uint16_t rebuilt = 0, failed = 0;
  const int code = RebuildKeptFiles(x->keeper, &rebuilt, &failed);
  ReleaseTableLocks(b.table);
  SelectIndexOrder(b, orderFile, orderTag);
  char line[256];
  if (code != kIndexOk) {
    char name[kPathMax];
    std::snprintf(line, sizeof line, Msg(MRebuildFailed), IndexFileName(*x, failed, name, sizeof name));
  } else {
    std::snprintf(line, sizeof line, Msg(MRebuildDone), static_cast<unsigned>(rebuilt));
  }
  DrawGrid(b);
  ReportTableLine(b, line);
  return kCommandChanged;
}
