// The progress meter on the host's console, called directly: the plug-in's
// code gets the host core's startup record, the meter draws with the host's
// Text, and the Esc test reads the host's pending input.
#include <string>

#include "host_unit.h"
#include "screen/progress_meter.h"

namespace {

class ProgressTest : public HostUnit {
 protected:
  // The bottom row: '.' for an empty bar cell, '#' for a full one, the
  // characters as they are elsewhere.
  std::string Bottom() const {
    std::string row = Row(24);
    for (char& c : row) c = c == '\xB2' ? '.' : c == '\xDB' ? '#' : c;
    return row;
  }
  uint8_t BottomAttr(int x) const {
    const HostConsole* c = HostGetConsole();
    return static_cast<uint8_t>(c->cells[(c->height - 1) * c->width + x].Attributes);
  }
};

const std::string kEnd = " Esc cancels ";  // message 82

TEST_F(ProgressTest, BarFillsInProportionRoundedToTheNearestCell) {
  StartProgress(*b, "Exporting ", 1000);
  const int bar = 80 - 10 - static_cast<int>(kEnd.size());
  ASSERT_EQ(b->progress.barWidth, bar);
  EXPECT_EQ(Bottom(), "Exporting " + std::string(bar, '.') + kEnd);
  EXPECT_EQ(BottomAttr(12), 0x30);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(StepProgress(*b, 1), 0);
  EXPECT_EQ(b->progress.filled, 1) << "9 of 1000 on 57 cells rounds to 1";
  for (int i = 9; i < 500; ++i) StepProgress(*b, 1);
  EXPECT_EQ(Bottom(), "Exporting " + std::string(29, '#') + std::string(bar - 29, '.') + kEnd);
  StepProgress(*b, 500);
  EXPECT_EQ(Bottom(), "Exporting " + std::string(bar, '#') + kEnd);
  StepProgress(*b, 700);  // more than the total: nothing beyond the bar
  EXPECT_EQ(Bottom(), "Exporting " + std::string(bar, '#') + kEnd);
}

TEST_F(ProgressTest, NothingToCountFillsTheBarAtOnce) {
  StartProgress(*b, "Packing ", 0);
  StepProgress(*b, 1);
  EXPECT_EQ(Bottom(), "Packing " + std::string(80 - 8 - kEnd.size(), '#') + kEnd);
}

TEST_F(ProgressTest, NoRoomForTheBarDrawsNone) {
  const std::string label(75, 'L');
  StartProgress(*b, label.c_str(), 10);
  EXPECT_EQ(b->progress.barWidth, 0);
  StepProgress(*b, 5);
  EXPECT_EQ(Bottom().find_first_of(".#"), std::string::npos) << Bottom();
}

TEST_F(ProgressTest, EscStopsAndEverythingTypedBeforeIsDropped) {
  StartProgress(*b, "Exporting ", 100);
  EXPECT_EQ(StepProgress(*b, 1), 0);
  HostEvent key{};
  key.kind = kHostEventKey;
  key.key = 'a';
  pending.push_back(key);
  EXPECT_EQ(StepProgress(*b, 1), 0) << "another key does not stop";
  EXPECT_TRUE(pending.empty()) << "and is dropped";
  pending.push_back(key);
  key.key = KEY_ESC;
  pending.push_back(key);
  const uint16_t filled = b->progress.filled;
  EXPECT_EQ(StepProgress(*b, 50), 1);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(b->progress.filled, filled) << "nothing is drawn on the step that stops";
}

}  // namespace
