// Local time of B values, as the platform's 64-bit conversion gives it, with
// the UTC offset of each UTC day remembered for the current run: the grid and
// the exports show a B field of every record, and the C library's conversion
// costs more than all other fields of a record together. The time zone is
// therefore read as it is when the run starts (when the engine heap is set).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Exactly PlatLocalTimeFromSeconds(seconds, out) for the zone of the run.
bool LocalTimeOf(int64_t seconds, PlatLocalTime* out);
// Today's date (and time) in the zone of the run; false when the clock's
// time does not convert.
bool LocalNow(PlatLocalTime* out);
// Drops the remembered offsets (SetEngineHeap calls it).
void ForgetLocalTimes();
