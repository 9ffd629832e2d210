// The export dialog and the completion message: not built yet; no export runs.
#include "transfer/export.h"

int ExportDialog(Browser&) { return 1; }
void ExportCompletion(Browser&, uint32_t) {}
