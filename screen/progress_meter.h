// The progress meter of long operations: a bar on the key-bar row drawn
// straight onto the console with the host's Text, and the Esc test that reads
// (and drops) every pending console input event. A total of 0 fills the bar at
// once; a label and end text wider than the console leave no bar at all.
#pragma once

#include <cstdint>

#include "engine/job_progress.h"
#include "shell/browser.h"

void StartProgress(Browser& b, const char* label, uint32_t total);
// 1 when Esc was pressed (the caller stops), else 0.
int StepProgress(Browser& b, uint32_t units);
// A command that may have shown the meter is over: when it was shown, the
// keys typed since its last step are dropped, as those before it were, so
// that none of them closes the box that reports the command unseen. A
// command too short for the meter keeps the keys typed ahead of it.
void EndProgress(Browser& b);
bool EscPressed();
// Drops every console input event queued so far: called after a job and
// before the box that reports it, so that a key pressed while the job ran
// does not answer that box.
void DropQueuedInput();
// The browse screen's answer to a job's progress: the meter on the key-bar
// row of b (its label the phase's) and Esc as the request to stop.
JobProgress ScreenJobProgress(Browser& b);
