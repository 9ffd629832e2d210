// Text search: not built yet; the dialog answers cancelled, nothing matches.
#include "commands/search.h"

SearchAnswer SearchDialog(Browser&) { return kSearchCancelled; }
uint32_t NextTextMatch(Browser&, uint16_t, int*) { return 0; }
uint32_t MarkMatches(Browser&, bool) { return 0; }
void SearchReport(Browser&, uint32_t) {}
