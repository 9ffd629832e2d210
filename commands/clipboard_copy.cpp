// Copying a field to the clipboard: not built yet; the call does nothing.
#include "commands/clipboard_copy.h"

void CopyFieldToClipboard(Browser&) {}
