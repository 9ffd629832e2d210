// The text writer: not built yet; nothing is written.
#include "transfer/export.h"

int ExportText(Browser&) { return 1; }
