// The header editor: not built yet; the call changes nothing.
#include "commands/header_edit.h"

void EditHeader(Browser&) {}
