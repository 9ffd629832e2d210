// Skipping frames that more input is about to replace (see frame_pacer.h).
#include "hosts/terminal/frame_pacer.h"

bool PaintFrame(FramePacer* pacer, int pending, uint32_t now) {
  if (pending > 0) {
    if (!pacer->stale) {
      pacer->stale = true;
      pacer->staleSince = now;
      return false;
    }
    if (now - pacer->staleSince < kMaxStaleMs) return false;
  }
  pacer->stale = false;
  return true;
}
