// The HTML writer: not built yet; nothing is written.
#include "transfer/export.h"

int ExportHtml(Browser&) { return 1; }
