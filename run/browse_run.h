// One browse run from start to close: the run heap and the Browser, the table
// path from the command line (with its switches) or from the panel, opening
// the table, settings, columns and screen, the main dialog, and the tear-down
// that destroys the heap with everything in it.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// The whole run for OpenPlugin; always answers INVALID_HANDLE_VALUE.
HANDLE RunPlugin(int openFrom, intptr_t item);

// Switches /D /E /N /M and the file name of a command text (after the prefix).
// Sets readOnly (unless /E) and the TableCodePage bit (unless /D).
void ParseCommandLine(Browser& b, const char* text);
// exportName: fileName without its extension.
void ExportBaseName(Browser& b);
// Opens b.fileName as a run opens it (an interrupted export's pair put right
// first, the layout as b.layoutChoice and the setting say, the notices of a
// table opened otherwise than asked), then the settings (readSettings) or
// their defaults, and the code page the table names. False when it does
// not open: reported, the table closed. *interrupted (when given) says
// whether a run that did not end had changed the table and was recovered.
bool OpenRunTable(Browser& b, bool readSettings, bool* interrupted = nullptr);
// From opening the table to closing it.
void RunBrowser(Browser& b);
