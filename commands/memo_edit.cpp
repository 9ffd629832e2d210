// Memo editing: not built yet; the call shows nothing and changes nothing.
#include "commands/memo_edit.h"

void EditMemo(Browser&) {}
