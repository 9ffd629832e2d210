// Replace: not built yet; the dialog answers cancelled and nothing is replaced.
#include "commands/replace.h"

uint16_t ReplaceDialog(Browser&) { return 0; }
ReplaceChoice ConfirmReplace(Browser&) { return kReplaceCancel; }
int BuildReplacement(Browser&, char* buffer) {
  buffer[0] = 0;
  return 0;
}
void ReplaceAll(Browser&, uint16_t, uint32_t) {}
void ReplaceReport(Browser&, uint32_t) {}
