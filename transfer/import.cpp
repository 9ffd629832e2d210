// Import: not built yet; nothing is appended.
#include "transfer/import.h"

CommandResult ImportRecords(Browser&) { return kCommandNothing; }
