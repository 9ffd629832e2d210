// Condition search: not built yet; the dialog answers cancelled, nothing matches.
#include "commands/condition.h"

SearchAnswer ConditionDialog(Browser&) { return kSearchCancelled; }
uint32_t NextConditionMatch(Browser&) { return 0; }
