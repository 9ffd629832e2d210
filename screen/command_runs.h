// The multi-step runs the keys and the key bar share: acting on the answer of
// the search and condition dialogs, search again, the confirmed replace loop,
// the export run with its timing, and the F5 switch of the marked-only view.
#pragma once

#include "shell/answers.h"
#include "shell/browser.h"
#include "shell/host_api.h"

void ActOnSearchResult(HANDLE dialog, Browser& b, SearchAnswer result);
void SearchAgain(HANDLE dialog, Browser& b);
void ReplaceCommand(HANDLE dialog, Browser& b);
void ExportCommand(HANDLE dialog, Browser& b);
void SwitchMarkedView(HANDLE dialog, Browser& b);
