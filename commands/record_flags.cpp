// Deletion flags: not built yet; every call changes nothing.
#include "commands/record_flags.h"

CommandResult ToggleDeleted(Browser&) { return kCommandNothing; }
CommandResult SetDeletedOnMarked(Browser&, char) { return kCommandNothing; }
