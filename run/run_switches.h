// The settings the command line fixed for one run (/D shows the text as
// stored, /N the record numbers, /M memos full screen), and the reload of the
// settings after the configuration dialog saved them, which keeps those: a
// setting the command line fixed keeps its state in the run, every other one
// takes its newly saved value.
#pragma once

#include <cstdint>

#include "shell/browser.h"

// The flags of TableCodePage, ShowRecNum and ShowMemoFull that the command
// line fixed, from the flags ParseCommandLine left (a start without switches
// fixes none).
uint32_t CommandLineFixed(const Browser& b);
// What the run's command line fixed; 0 for a start from the plug-ins menu.
void SetRunSwitches(uint32_t fixed);
// LoadSettings after a saved configuration, keeping what the command line
// fixed for this run.
void ReloadSavedSettings(Browser& b);
