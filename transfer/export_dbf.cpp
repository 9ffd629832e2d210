// The DBF writer: not built yet; nothing is written.
#include "transfer/export.h"

int ExportDbf(Browser&) { return 1; }
