// Column totals: not built yet; nothing is shown.
#include "transfer/totals.h"

void ColumnTotals(Browser&) {}
