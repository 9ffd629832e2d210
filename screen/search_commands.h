// The commands the keys and the key bar share: acting on the answer of the
// search and condition dialogs, the replace loop, the export run, the table
// information with its move to a field, and the F5 switch.
#pragma once

#include "shell/browser.h"
#include "shell/host_api.h"

void ActOnSearchResult(HANDLE dialog, Browser& b, int result);
void SearchAgain(HANDLE dialog, Browser& b);
void ReplaceCommand(HANDLE dialog, Browser& b);
void ExportCommand(Browser& b);
void SwitchMarkedView(HANDLE dialog, Browser& b);
