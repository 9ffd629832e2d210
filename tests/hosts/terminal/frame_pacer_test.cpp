// Which frames reach the terminal: a frame with more input waiting is
// skipped, the one after the last key is painted, and a screen left stale by
// input that keeps coming is painted again after kMaxStaleMs.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/terminal/frame_pacer.h"

namespace {

struct Ask {
  int pending;
  uint32_t now;
  bool painted;
};

struct PacerCase {
  const char* name;
  std::vector<Ask> asks;
};

TEST(FramePacer, PaintsOnlyFramesNoInputReplaces) {
  const PacerCase cases[] = {
      {"a key alone is painted", {{0, 10, true}, {0, 500, true}}},
      {"a burst ends in one paint",
       {{3, 1000, false}, {2, 1001, false}, {1, 1002, false}, {0, 1003, true}}},
      {"input that keeps coming still shows a frame every 100 ms",
       {{5, 0, false}, {5, 60, false}, {5, 100, true}, {5, 101, false}, {5, 150, false}, {5, 201, true}}},
      {"the stale time starts again after a paint",
       {{1, 0, false}, {0, 99, true}, {1, 150, false}, {1, 200, false}, {0, 201, true}}},
      {"the tick counter wrapping round keeps the count",
       {{1, 0xFFFFFFF0u, false}, {1, 0x20u, false}, {1, 0x60u, true}}},
  };
  for (const PacerCase& c : cases) {
    FramePacer pacer{};
    for (size_t i = 0; i < c.asks.size(); ++i)
      EXPECT_EQ(PaintFrame(&pacer, c.asks[i].pending, c.asks[i].now), c.asks[i].painted) << c.name << ", frame " << i;
  }
}

}  // namespace
