// When the terminal is painted. A frame whose keys are already followed by
// more input is not painted: the keys after it change the screen again, so a
// burst of keys (a held PgDn, a paste, keys typed ahead of a slow command)
// ends in one paint of its last screen. While input keeps coming, a frame is
// still painted once the screen has been stale for kMaxStaleMs, so progress
// shown during a long command stays visible.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMaxStaleMs = 100;

struct FramePacer {
  bool stale;           // a frame was skipped and not painted since
  uint32_t staleSince;  // tick of the first skipped frame
};

// Answers whether the frame asked for at tick `now` is painted, with
// `pending` input events waiting; a skipped frame is remembered.
bool PaintFrame(FramePacer* pacer, int pending, uint32_t now);
