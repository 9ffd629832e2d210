// Export (F9): the dialog that collects the target, format, options and sort
// keys and prepares the record walk, the three writers (text, HTML, DBF), and
// the completion message. Each writer answers 0 when the export finished.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// 0 when an export is to run (the walk is prepared), else nothing is written.
int ExportDialog(Browser& b);
int ExportText(Browser& b);
int ExportHtml(Browser& b);
int ExportDbf(Browser& b);
void ExportCompletion(Browser& b, uint32_t milliseconds);
