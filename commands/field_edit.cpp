// Field and record editing: not built yet; every call changes nothing.
#include "commands/field_edit.h"

CommandResult EditFieldInPlace(Browser&, InPlaceMode) { return kCommandNothing; }
CommandResult EditRecord(Browser&) { return kCommandNothing; }
