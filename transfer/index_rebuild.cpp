// The rebuild on request: the order's cursor is opened again on the new
// file, since the old pages are gone.
#include "transfer/index_rebuild.h"

#include <cstdio>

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
  const int16_t orderFile = x->orderFile;
  const uint16_t orderTag = x->orderTag;
  SelectIndexOrder(b, -1, 0);
  uint16_t rebuilt = 0, failed = 0;
  const int code = RebuildKeptFiles(x->keeper, &rebuilt, &failed);
  SelectIndexOrder(b, orderFile, orderTag);
  char line[256];
  if (code != kIndexOk) {
    std::snprintf(line, sizeof line, Msg(MRebuildFailed), IndexFileName(*x, failed));
  } else {
    std::snprintf(line, sizeof line, Msg(MRebuildDone), static_cast<unsigned>(rebuilt));
  }
  DrawGrid(b);
  ReportTableLine(b, line);
  return kCommandChanged;
}
