// The records a batch export writes, from its --marked-from list and its
// --where conditions (batch_selection.cpp).
#pragma once

#include "engine/mark_bits.h"
#include "run/batch_run.h"

// Every record (an empty *selection) without either option; else the run's
// marks hold the records chosen and *selection names them (none chosen: a
// selection of none). A status other than kBatchDone was said.
int BatchSelect(Browser& b, const BatchOptions& o, const JobProgress* progress, RecordSelection* selection);
