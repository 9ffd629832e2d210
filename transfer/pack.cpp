// Pack: not built yet; the table stays as it is.
#include "transfer/pack.h"

CommandResult PackTable(Browser&) { return kCommandNothing; }
