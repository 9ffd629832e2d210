// The command line's fixed settings and the reload that keeps them (see
// run_switches.h). LoadSettings without re-read-all reads "CodeDefault" only
// while TableCodePage is set and "ShowRecNum" and "ShowMemoFull" only while
// their bits are clear: the reload sets the three bits so that exactly the
// settings the command line left free are read, then puts the fixed ones back.
#include "run/run_switches.h"

#include "run/settings.h"

namespace {

constexpr uint32_t kSwitchBits = TableCodePage | ShowRecNum | ShowMemoFull;

// The switches of the current run (module-wide: one run at a time).
uint32_t runFixed = 0;

}  // namespace

uint32_t CommandLineFixed(const Browser& b) {
  uint32_t fixed = 0;
  if (!(b.flags & TableCodePage)) fixed |= TableCodePage;
  if (b.flags & ShowRecNum) fixed |= ShowRecNum;
  if (b.flags & ShowMemoFull) fixed |= ShowMemoFull;
  return fixed;
}

void SetRunSwitches(uint32_t fixed) { runFixed = fixed & kSwitchBits; }

void ReloadSavedSettings(Browser& b) {
  const uint32_t kept = b.flags & runFixed;
  // A free code page is read while its bit is set, a free record-number or
  // memo setting while its bit is clear; fixed ones the other way round.
  const uint32_t readAs = (TableCodePage & ~runFixed) | (runFixed & (ShowRecNum | ShowMemoFull));
  b.flags = (b.flags & ~kSwitchBits) | readAs;
  LoadSettings(b, 0);
  b.flags = (b.flags & ~runFixed) | kept;
}
