// Internal to platform/: the check every faultable call makes before it acts.
// It counts the call and answers whether this call should fail, come up short
// or go through; unarmed it is a count and one well-predicted branch.
#pragma once

#include "platform/platform.h"

enum class FaultAction { kNone, kFail, kShort };

// The state behind the check; only fault_seam.cpp changes it.
extern bool faultArmed;
extern uint32_t faultCalls[kFaultKindCount];
FaultAction PlatFaultTrip(int kind, uint32_t call);

inline FaultAction PlatFaultCheck(int kind) {
  uint32_t call = ++faultCalls[kind];
  return faultArmed ? PlatFaultTrip(kind, call) : FaultAction::kNone;
}
