// Internal to platform/: the check every faultable call makes before it acts.
// It counts the call and answers whether this call should fail, come up short
// or go through; unarmed it is a count and one well-predicted branch.
#pragma once

#include "platform/platform.h"

enum class FaultAction { kNone, kFail, kShort };

FaultAction PlatFaultCheck(int kind);
