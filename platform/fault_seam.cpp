// The fault seam: tests arm one kind of call (read, write, seek, flush, rename,
// heap allocation) to fail or come up short at its k-th call, once or from then
// on. Bad kinds or modes are ignored. Process-wide, single-threaded state.
#include "platform/fault_seam.h"

namespace {

struct FaultArm {
  bool armed;
  uint32_t target;  // the call number (1-based) that trips
  int mode;
};

FaultArm arms[kFaultKindCount];

bool ValidKind(int kind) { return kind >= 0 && kind < kFaultKindCount; }

}  // namespace

bool faultArmed = false;
uint32_t faultCalls[kFaultKindCount];

FaultAction PlatFaultTrip(int kind, uint32_t call) {
  const FaultArm& arm = arms[kind];
  if (!arm.armed || call < arm.target) return FaultAction::kNone;
  bool once = arm.mode == kFaultFailOnce || arm.mode == kFaultShortOnce;
  if (once && call != arm.target) return FaultAction::kNone;
  bool shorten = arm.mode == kFaultShortOnce || arm.mode == kFaultShortAfter;
  return shorten ? FaultAction::kShort : FaultAction::kFail;
}

void PlatArmFault(int kind, uint32_t k, int mode) {
  if (!ValidKind(kind) || mode < kFaultFailOnce || mode > kFaultShortAfter) return;
  arms[kind] = FaultArm{k != 0, k, mode};
  faultCalls[kind] = 0;
  faultArmed = false;
  for (const FaultArm& arm : arms) faultArmed = faultArmed || arm.armed;
}

void PlatDisarmFaults() {
  for (int kind = 0; kind < kFaultKindCount; ++kind) {
    arms[kind] = FaultArm{};
    faultCalls[kind] = 0;
  }
  faultArmed = false;
}

uint32_t PlatFaultCalls(int kind) { return ValidKind(kind) ? faultCalls[kind] : 0; }
